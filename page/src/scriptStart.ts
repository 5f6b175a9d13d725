// The page's start as the web-view benchmark reads it, through the User Timing API.
// main.tsx imports this module before anything else: imported modules run in import
// order, so this mark is set before React's module bodies run, and the first
// statement of the bundle is this one.
performance.mark("lumeno:script-start");
