// Starts Tarvel in its page: checks that the browser can run it, then loads the program. Any
// way it cannot run is said in the page and on the console, never left as a blank page.
'use strict';
(function () {
  const status = document.getElementById('status');

  // Says in the page, in the visitor's words, that the program has ended, and why if it could
  // not run; the tab's title says it too. The exit status, for whoever automates the page, is
  // the line's data-status and goes to the console.
  function ended(code, reason) {
    if (reason) {
      status.textContent = 'Tarvel cannot run in this browser: ' + reason +
        '. Try another browser, or a newer version of this one.';
    } else if (code === 1) {
      status.textContent = 'Tarvel has ended after a run-time error.';
    } else {
      status.textContent = 'Tarvel has ended.';
    }
    status.dataset.status = String(code);
    document.title = 'Tarvel has ended';
    console.log('Tarvel: ended with status ' + code);
  }

  function fail(reason) {
    console.error('Tarvel: ' + reason);
    ended(2, reason);
  }

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('it runs no WebAssembly');
    return;
  }
  window.Module = {
    print: function (text) {
      console.log(text);
    },
    // The program's error lines, as it writes them on stderr elsewhere.
    printErr: function (text) {
      console.error(text);
    },
    ended: ended,
    onAbort: function () {
      ended(2, 'its WebAssembly could not start');
    },
    // The module, fetched once (the page preloads it): compiled as it arrives where the host
    // says it is WebAssembly, else from its bytes. Left to the loader, a module served as a
    // plain file would be fetched a second time, with two errors on the console.
    instantiateWasm: function (imports, receive) {
      fetch('tarvel.wasm')
        .then(function (response) {
          if (!response.ok) {
            throw new Error('status ' + response.status);
          }
          const type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
          if (type === 'application/wasm' && typeof WebAssembly.instantiateStreaming === 'function') {
            return WebAssembly.instantiateStreaming(response, imports);
          }
          return response.arrayBuffer().then(function (bytes) {
            return WebAssembly.instantiate(bytes, imports);
          });
        })
        .then(function (made) {
          receive(made.instance, made.module);
        })
        .catch(function (error) {
          fail('its WebAssembly could not start (' + error.message + ')');
        });
      return {};
    },
  };
  const program = document.createElement('script');
  program.src = 'tarvel.js';
  program.onerror = function () {
    fail('its program could not be loaded');
  };
  document.body.append(program);
})();
