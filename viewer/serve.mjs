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

function answer(response, status, text) {
  response.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
  response.end(`${text}\n`);
}

// Whether the real path target lies in the real directory base.
function inside(base, target) {
  const relative = path.relative(base, target);
  return !path.isAbsolute(relative) && !relative.split(path.sep).includes('..');
}

// Serves root on 127.0.0.1; port 0 takes a free one. Resolves to the server
// and the page's URL. Only what lies in root, symbolic links resolved, is
// served, and only to requests that name this server by its loopback
// address or name: a page of another site that a DNS name rebinds to the
// loopback address names that site as its Host.
export async function serve(root, port = 0) {
  const base = await fs.realpath(path.resolve(root));
  let hosts = new Set();
  const server = http.createServer(async (request, response) => {
    if (!hosts.has(String(request.headers.host).toLowerCase())) return answer(response, 403, 'forbidden host');
    if (request.method !== 'GET' && request.method !== 'HEAD') return answer(response, 405, 'method not allowed');
    let wanted;
    try {
      wanted = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      return answer(response, 400, 'bad request');
    }
    if (wanted.includes('\0')) return answer(response, 400, 'bad request');
    try {
      let file = await fs.realpath(path.join(base, wanted));
      if (!inside(base, file)) return answer(response, 403, 'forbidden');
      if ((await fs.stat(file)).isDirectory()) {
        file = await fs.realpath(path.join(file, 'index.html'));
        if (!inside(base, file)) return answer(response, 403, 'forbidden');
      }
      const body = await fs.readFile(file);
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-cache',
      });
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      answer(response, 404, 'not found');
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: bound } = server.address();
      hosts = new Set([`127.0.0.1:${bound}`, `localhost:${bound}`]);
      resolve({ server, url: `http://127.0.0.1:${bound}/` });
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
