// A static file server on 127.0.0.1 for the built site, as any static host would serve it:
// python's http.server, which serves .wasm as application/wasm, or with `wasmType` as a host
// that does not know the type would (application/octet-stream); with `noStore`, as a host
// that lets no browser keep its files in its HTTP cache.
'use strict';
const {spawn} = require('child_process');

const withType = 'import functools, http.server, sys\n' +
    'class handler(http.server.SimpleHTTPRequestHandler):\n' +
    '    def end_headers(self):\n' +
    '        if sys.argv[3] == "no-store":\n' +
    '            self.send_header("Cache-Control", "no-store")\n' +
    '        super().end_headers()\n' +
    'handler.extensions_map = {**handler.extensions_map, ".wasm": sys.argv[2]}\n' +
    'server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),\n' +
    '    functools.partial(handler, directory=sys.argv[1]))\n' +
    'print("port", server.server_address[1])\n' +
    'server.serve_forever()\n';

// Serves `directory`; resolves to {origin, close} once it listens.
function serve(directory, wasmType, noStore = false) {
  const args = wasmType || noStore ?
    ['-u', '-c', withType, directory, wasmType || 'application/wasm', noStore ? 'no-store' : ''] :
    ['-u', '-m', 'http.server', '--bind', '127.0.0.1', '--directory', directory, '0'];
  return new Promise((resolve, reject) => {
    const server = spawn('python3', args, {stdio: ['ignore', 'pipe', 'ignore']});
    let said = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error('the file server ended: ' + code)));
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const port = /port (\d+)/.exec(said);
      if (port) {
        resolve({
          origin: 'http://127.0.0.1:' + port[1],
          close: () => server.kill(),
        });
      }
    });
  });
}

module.exports = {serve};
