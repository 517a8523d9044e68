// A static file server for the built viewer on the loopback address, for
// tools/viewer, the tests and the benchmark. As a program:
//   node serve.mjs DIR [PORT]
// serves DIR and prints the page's URL; without PORT it takes 8080, or a
// free port when 8080 is taken.
import http from 'node:http';
import fs from 'node:fs/promises';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

// Serves root on 127.0.0.1; port 0 takes a free one. Resolves to the server
// and the page's URL.
export function serve(root, port = 0) {
  const base = path.resolve(root);
  const server = http.createServer(async (request, response) => {
    try {
      const url = new URL(request.url, 'http://localhost');
      let file = path.join(base, decodeURIComponent(url.pathname));
      if (!file.startsWith(base)) throw new Error('outside the root');
      if ((await fs.stat(file)).isDirectory()) file = path.join(file, 'index.html');
      const body = await fs.readFile(file);
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const [root, port] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node serve.mjs DIR [PORT]');
    process.exit(2);
  }
  try {
    const { url } = await serve(root, Number(port ?? 8080)).catch((error) => {
      if (port === undefined && error.code === 'EADDRINUSE') return serve(root, 0);
      throw error;
    });
    console.log(`quorvel viewer: ${url}`);
    console.log('(Ctrl+C stops the server)');
  } catch (error) {
    console.error(`serve: ${error.message}`);
    process.exit(1);
  }
}
