// A static file server for the site on 127.0.0.1 and a free port, in a process of its own so that
// what drives the browser never delays a response. Prints its address, then serves until killed.
//
//   node static_server.cjs PREFIX=DIR...      ("/=build-web/site", "/bench/=bench/web")
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
  '.woff2': 'font/woff2',
  '.wav': 'audio/wav',
};

const roots = Object.fromEntries(process.argv.slice(2).map((arg) => {
  const at = arg.indexOf('=');
  return [arg.slice(0, at), path.resolve(arg.slice(at + 1))];
}));
const prefixes = Object.keys(roots).sort((a, b) => b.length - a.length);

const server = http.createServer((request, response) => {
  const url = new URL(request.url, 'http://localhost');
  const prefix = prefixes.find((p) => url.pathname.startsWith(p));
  if (prefix === undefined) {
    response.writeHead(404);
    response.end();
    return;
  }
  let relative = decodeURIComponent(url.pathname.slice(prefix.length));
  if (relative === '' || relative.endsWith('/')) {
    relative += 'index.html';
  }
  const file = path.join(roots[prefix], path.normalize(`/${relative}`));
  fs.readFile(file, (error, body) => {
    if (error) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(file)] ?? 'application/octet-stream' });
    response.end(body);
  });
});
server.listen(0, '127.0.0.1', () => {
  process.stdout.write(`http://127.0.0.1:${server.address().port}\n`);
});
