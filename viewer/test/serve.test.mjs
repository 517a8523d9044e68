// The file server: what lies in its root is served, nothing beside or above
// it, whatever the path's spelling or its symbolic links, and only to
// requests addressed to the loopback name or address.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { serve } from '../serve.mjs';

let dir;
let server;
let port;
before(async () => {
  // site/ is served; site-secret/ beside it begins with the same name.
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvel-serve-'));
  const site = path.join(dir, 'site');
  fs.mkdirSync(path.join(site, 'sub'), { recursive: true });
  fs.mkdirSync(path.join(dir, 'site-secret'));
  fs.writeFileSync(path.join(site, 'index.html'), '<title>page</title>');
  fs.writeFileSync(path.join(site, 'app.js'), 'export {};');
  fs.writeFileSync(path.join(site, 'sub', 'index.html'), 'sub page');
  fs.writeFileSync(path.join(dir, 'site-secret', 'key.txt'), 'secret');
  fs.writeFileSync(path.join(dir, 'outside.txt'), 'secret');
  fs.symlinkSync(path.join(dir, 'site-secret'), path.join(site, 'away'));
  fs.symlinkSync(path.join(dir, 'outside.txt'), path.join(site, 'away.txt'));
  fs.symlinkSync(path.join(site, 'app.js'), path.join(site, 'here.js'));
  // Served through a link to the root, as a build directory may be.
  fs.symlinkSync(site, path.join(dir, 'link-to-site'));
  ({ server } = await serve(path.join(dir, 'link-to-site')));
  port = server.address().port;
});
after(async () => {
  await new Promise((resolve) => server.close(resolve));
  fs.rmSync(dir, { recursive: true, force: true });
});

// The raw request path and Host header, as no client library rewrites them.
function get(requestPath, host = `127.0.0.1:${port}`, method = 'GET') {
  return new Promise((resolve, reject) => {
    const request = http.request({ host: '127.0.0.1', port, path: requestPath, method, headers: { host } }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body, type: response.headers['content-type'] }));
    });
    request.on('error', reject);
    request.end();
  });
}

test('the server serves its root and nothing outside it', async () => {
  const cases = [
    ['/', 200, '<title>page</title>'],
    ['/app.js', 200, 'export {};'],
    ['/sub/', 200, 'sub page'],
    ['/here.js', 200, 'export {};'],
    ['/missing.js', 404],
    ['/..%2Fsite-secret/key.txt', 403],
    // The URL's own dot segments resolve inside the root: not there.
    ['/%2e%2e/site-secret/key.txt', 404],
    ['/sub/..%2F..%2Foutside.txt', 403],
    ['/../outside.txt', 404],
    ['/away/key.txt', 403],
    ['/away.txt', 403],
    ['/app.js%00.html', 400],
    ['/%E0%A4%A', 400],
  ];
  for (const [requestPath, status, body] of cases) {
    const response = await get(requestPath);
    assert.equal(response.status, status, requestPath);
    if (body !== undefined) assert.equal(response.body, body, requestPath);
    assert.ok(!response.body.includes('secret'), requestPath);
  }
  assert.match((await get('/app.js')).type, /^text\/javascript/);
});

test('the server answers only to its own loopback name or address', async () => {
  const cases = [
    [`127.0.0.1:${port}`, 200],
    [`localhost:${port}`, 200],
    [`LOCALHOST:${port}`, 200],
    ['evil.example', 403],
    [`evil.example:${port}`, 403],
    [`127.0.0.1:${port + 1}`, 403],
    ['127.0.0.1', 403],
  ];
  for (const [host, status] of cases) assert.equal((await get('/', host)).status, status, `Host: ${host}`);
  // No Host header at all, as HTTP/1.0 allows.
  const reply = await new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.end('GET / HTTP/1.0\r\n\r\n'));
    let text = '';
    socket.on('data', (chunk) => { text += chunk; });
    socket.on('end', () => resolve(text));
    socket.on('error', reject);
  });
  assert.match(reply, /^HTTP\/1\.[01] 403 /);
  assert.equal((await get('/', `127.0.0.1:${port}`, 'POST')).status, 405);
});
