import { defineConfig, transformWithEsbuild, type Plugin } from "vite";
import { viteSingleFile } from "vite-plugin-singlefile";

/**
 * The plug-in serves the page as one file that must run as a classic script in any
 * system web view. vite-plugin-singlefile inlines the bundle where Vite put its module
 * tag (in the head); this moves it after #root as a plain script element, so it runs
 * with the root element present and defines no globals beyond its own function.
 */
function classicScriptAfterRoot(): Plugin {
  return {
    name: "lumeno:classic-script-after-root",
    enforce: "post",
    generateBundle: {
      order: "post",
      handler(_options, bundle) {
        for (const file of Object.values(bundle)) {
          if (file.type !== "asset" || !file.fileName.endsWith(".html"))
            continue;
          let html = String(file.source);
          const scripts = [
            ...html.matchAll(/\s*<script\b[^>]*>([\s\S]*?)<\/script>/g),
          ];
          if (scripts.length !== 1) {
            this.error(`expected one inlined script, found ${scripts.length}`);
          }
          const [tag, code] = scripts[0];
          const root = '<div id="root"></div>';
          if (!html.includes(root)) this.error("the shell has no root element");
          // Replacer functions, because the bundle contains "$&" and similar
          // sequences that a replacement string would expand.
          html = html.replace(tag, () => "");
          html = html.replace(
            root,
            () => `${root}\n    <script>${code.trim()}</script>`,
          );
          file.source = html;
        }
        const others = Object.keys(bundle).filter(
          (name) => !name.endsWith(".html"),
        );
        if (others.length > 0) {
          this.error(
            `the page must be one file, but the build also wrote ${others.join(", ")}`,
          );
        }
      },
    },
  };
}

/**
 * The stylesheet lives in index.html's one <style> element, which the build would
 * otherwise leave as written, comments and indentation included (about 4 KB of the
 * page): this minifies it in place.
 */
function minifiedInlineStyle(): Plugin {
  return {
    name: "lumeno:minified-inline-style",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      async handler(html) {
        const match = /<style>([\s\S]*?)<\/style>/.exec(html);
        if (match === null) return html;
        const { code } = await transformWithEsbuild(match[1], "page.css", {
          loader: "css",
          minify: true,
        });
        return html.replace(match[0], () => `<style>${code.trim()}</style>`);
      },
    },
  };
}

export default defineConfig({
  // JSX through esbuild's automatic runtime: the page needs no fast refresh or Babel.
  esbuild: { jsx: "automatic" },
  build: {
    target: "es2020",
    modulePreload: false,
    cssCodeSplit: false,
    rollupOptions: {
      output: { format: "iife" },
    },
  },
  plugins: [minifiedInlineStyle(), viteSingleFile(), classicScriptAfterRoot()],
  test: {
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
