#include "FileManager.h"

#import <AppKit/AppKit.h>

bool showInFileManager (const juce::File& folder)
{
    // NSWorkspace takes the path as a URL, with no shell between.
    NSString* path = [NSString stringWithUTF8String: folder.getFullPathName().toRawUTF8()];
    return [[NSWorkspace sharedWorkspace] openURL: [NSURL fileURLWithPath: path isDirectory: YES]];
}
