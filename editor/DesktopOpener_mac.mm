#include "DesktopOpener.h"

#import <AppKit/AppKit.h>

// NSWorkspace takes a URL, with no shell between.

bool showInFileManager (const juce::File& folder)
{
    NSString* path = [NSString stringWithUTF8String: folder.getFullPathName().toRawUTF8()];
    return [[NSWorkspace sharedWorkspace] openURL: [NSURL fileURLWithPath: path isDirectory: YES]];
}

bool openInDefaultBrowser (const juce::String& address)
{
    NSURL* url = [NSURL URLWithString: [NSString stringWithUTF8String: address.toRawUTF8()]];
    return url != nil && [[NSWorkspace sharedWorkspace] openURL: url];
}
