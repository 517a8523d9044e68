import { defineConfig } from 'vite';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
// The WebAssembly build's output; tools/viewer sets it.
const wasmDir = path.resolve(process.env.QUORVEL_WASM_DIR ?? path.join(here, '../build/wasm/viewer/wasm'));

export default defineConfig({
  root: here,
  // Relative URLs: the built files work under any static server and path.
  base: './',
  resolve: { alias: { '@quorvel-core': wasmDir } },
  server: { fs: { allow: [here, wasmDir] } },
  build: {
    outDir: path.resolve(process.env.QUORVEL_VIEWER_OUT ?? path.join(here, 'dist')),
    emptyOutDir: true,
    target: 'es2022',
    chunkSizeWarningLimit: 1000,
  },
});
