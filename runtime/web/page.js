// The page's side of the web backend (web_backend.cpp): the form's canvas, the error box's
// dialog, input on the dialog, and the line that says the program has ended. Each window's
// canvas is known by the address of the pixels the runtime draws (canvas/text.js's
// tarvelCanvases), so its surfaces draw straight onto the canvas: presenting copies nothing.
mergeInto(LibraryManager.library, {
  $tarvelPage: {
    windows: [],
    queue: [],    // input waiting for the program: [kind, window, x, y, key]
    listening: false,
    // Device pixels per CSS pixel. An engine that reports each canvas's size in device pixels
    // (ResizeObserver's devicePixelContentBoxSize) counts its zoom in devicePixelRatio too;
    // one that does not (WebKit) may leave devicePixelRatio alone when the page is zoomed
    // (WebKitGTK 2.50 does, 2.52 does not), and then the zoom is the window's width in its own
    // pixels over the viewport's in CSS pixels.
    ratio: function () {
      return (window.devicePixelRatio || 1) * tarvelPage.zoom();
    },
    unzoomedRatio: null,  // devicePixelRatio when the page was last seen unzoomed
    // The zoom that devicePixelRatio leaves out: 1 where it leaves none out.
    zoom: function () {
      const viewport = window.visualViewport;
      if (!viewport || typeof ResizeObserverEntry === 'undefined' ||
          'devicePixelContentBoxSize' in ResizeObserverEntry.prototype) {
        return 1;
      }
      const dpr = window.devicePixelRatio || 1;
      // The layout viewport's width, to the fraction of a pixel (innerWidth is rounded), and
      // apart from any pinch zoom. A window a pixel or two wider than its viewport is not
      // zoomed; nor is it zoomed beyond what any engine offers, whatever the window's other
      // parts add to its width.
      const zoom = window.outerWidth / (viewport.width * viewport.scale);
      if (!isFinite(zoom) || Math.abs(zoom - 1) <= 0.01) {
        tarvelPage.unzoomedRatio = dpr;
        return 1;
      }
      // Counted after all: the ratio has moved with the zoom since the page was unzoomed; or,
      // for a page opened zoomed, it is the zoom times a whole screen scale.
      const screenScale = dpr / zoom;
      const counted = tarvelPage.unzoomedRatio !== null ?
          Math.abs(dpr - tarvelPage.unzoomedRatio) > 0.01 :
          screenScale > 0.99 && Math.abs(screenScale - Math.round(screenScale)) < 0.01;
      return counted ? 1 : Math.min(Math.max(zoom, 0.25), 5);
    },
    // Centres a canvas in the page on whole device pixels, so it is never resampled.
    centre: function (win) {
      const ratio = tarvelPage.ratio();
      const canvas = win.canvas;
      canvas.style.width = canvas.width / ratio + 'px';
      canvas.style.height = canvas.height / ratio + 'px';
      if (win.dialog) {
        return;
      }
      const left = Math.max(0, Math.round((window.innerWidth * ratio - canvas.width) / 2));
      const top = Math.max(0, Math.round((window.innerHeight * ratio - canvas.height) / 2));
      canvas.style.left = left / ratio + 'px';
      canvas.style.top = top / ratio + 'px';
    },
    // What the form shows, in words: the text drawn on it last, in a line a screen reader
    // reads when asked (never announced), brought up to date at most four times a second.
    // Returns what hears each text drawn.
    words: function (canvas) {
      let line = document.getElementById('form-words');
      if (!line) {
        line = document.createElement('p');
        line.id = 'form-words';
        line.className = 'words';
        line.setAttribute('aria-live', 'off');
        canvas.after(line);
        canvas.setAttribute('aria-describedby', line.id);
      }
      let latest = '';
      let pending = false;
      return function (text) {
        latest = text;
        if (!pending) {
          pending = true;
          setTimeout(function () {
            pending = false;
            line.textContent = latest;
          }, 250);
        }
      };
    },
    topDialog: function () {
      for (let id = tarvelPage.windows.length - 1; id >= 0; --id) {
        const win = tarvelPage.windows[id];
        if (win && win.dialog) {
          return id;
        }
      }
      return -1;
    },
    listen: function () {
      if (tarvelPage.listening) {
        return;
      }
      tarvelPage.listening = true;
      window.addEventListener('resize', function () {
        tarvelPage.windows.forEach(function (win) {
          if (win) {
            tarvelPage.centre(win);
          }
        });
      });
      // The keys a dialog answers: Enter, Escape and Space (1, 2, 3). On its OK button, Enter
      // and Space are the button's own (it answers them with a click); Tab stays on the box,
      // whose only control the button is.
      document.addEventListener('keydown', function (event) {
        const dialog = tarvelPage.topDialog();
        const key = {'Enter': 1, 'Escape': 2, ' ': 3}[event.key] || 0;
        if (dialog < 0) {
          return;
        }
        if (event.key === 'Tab') {
          event.preventDefault();
          return;
        }
        if ((key === 1 || key === 3) && event.target.classList.contains('ok')) {
          return;
        }
        if (key) {
          event.preventDefault();
        }
        tarvelPage.queue.push([1, dialog, 0, 0, key]);
      });
    },
  },

  // Opens a window: the page's form canvas for a form, a modal dialog holding a canvas of its
  // own for a box. Its title names it for assistive technology; a box's text is in the page
  // as text, beside its pixels. Returns its number, or -1 when no 2D canvas can be had.
  tarvel_page_open__deps: ['$tarvelPage', '$tarvelCanvases'],
  tarvel_page_open: function (dialog, width, height, title, text, pixels,
                              okX, okY, okWidth, okHeight) {
    tarvelPage.listen();
    const name = UTF8ToString(title);
    let canvas;
    let box = null;
    if (dialog) {
      box = document.createElement('dialog');
      box.className = 'box';
      canvas = document.createElement('canvas');
      const words = document.createElement('p');
      words.className = 'words';
      words.id = 'box-words-' + tarvelPage.windows.length;
      words.textContent = UTF8ToString(text);
      box.setAttribute('aria-label', name);
      box.setAttribute('aria-describedby', words.id);
      box.append(canvas, words);
      // Escape is the box's own key: the browser must not close the dialog by itself.
      box.addEventListener('cancel', function (event) {
        event.preventDefault();
      });
      document.body.append(box);
    } else {
      canvas = document.getElementById('form');
      document.title = name;
    }
    const says = !box && tarvelPage.words(canvas);
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', name);
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d', {alpha: false});
    if (!context) {
      return -1;
    }
    const id = tarvelPage.windows.length;
    // `presents` counts the frames shown, for the tests and the benchmark.
    const win = {canvas: canvas, context: context, dialog: box, shown: false, presents: 0,
      pixels: pixels};
    tarvelCanvases[pixels] = context;
    context.tarvelSays = says;
    tarvelPage.windows.push(win);
    if (box && okWidth > 0) {
      // A real button over the drawn one: what a screen reader offers, a touch lands on and
      // the keyboard starts on. Pressing it is the box's Enter.
      const ratio = tarvelPage.ratio();
      const ok = document.createElement('button');
      ok.type = 'button';
      ok.className = 'ok';
      ok.textContent = 'OK';
      ok.style.left = okX / ratio + 'px';
      ok.style.top = okY / ratio + 'px';
      ok.style.width = okWidth / ratio + 'px';
      ok.style.height = okHeight / ratio + 'px';
      ok.addEventListener('click', function () {
        tarvelPage.queue.push([1, id, 0, 0, 1]);
      });
      box.append(ok);
    }
    if (box) {
      const at = function (event) {
        const scale = canvas.width / canvas.clientWidth;
        return [Math.floor(event.offsetX * scale), Math.floor(event.offsetY * scale)];
      };
      canvas.addEventListener('pointerdown', function (event) {
        tarvelPage.queue.push([2, id].concat(at(event), [0]));
      });
      canvas.addEventListener('pointerup', function (event) {
        tarvelPage.queue.push([3, id].concat(at(event), [0]));
      });
    }
    tarvelPage.centre(win);
    return id;
  },

  tarvel_page_close__deps: ['$tarvelPage', '$tarvelCanvases'],
  tarvel_page_close: function (id) {
    const win = tarvelPage.windows[id];
    if (win) {
      delete tarvelCanvases[win.pixels];
    }
    if (win && win.dialog) {
      win.dialog.close();
      win.dialog.remove();
    }
    tarvelPage.windows[id] = null;
  },

  // A window's backing store follows a new device pixel ratio: `width` x `height` pixels, which
  // the runtime now draws as the ones at `pixels`.
  tarvel_page_resize__deps: ['$tarvelPage', '$tarvelCanvases'],
  tarvel_page_resize: function (id, width, height, pixels) {
    const win = tarvelPage.windows[id];
    delete tarvelCanvases[win.pixels];
    win.canvas.width = width;
    win.canvas.height = height;
    win.context.tarvelFont = null;  // a new size resets the context, font and all
    win.context.tarvelSays = tarvelPage.words(win.canvas);
    win.pixels = pixels;
    tarvelCanvases[pixels] = win.context;
    tarvelPage.centre(win);
  },

  // A frame has been drawn: the first one shows the window.
  tarvel_page_presented__deps: ['$tarvelPage'],
  tarvel_page_presented: function (id) {
    const win = tarvelPage.windows[id];
    ++win.presents;
    if (!win.shown) {
      win.shown = true;
      if (win.dialog) {
        win.dialog.showModal();
      } else {
        win.canvas.hidden = false;
      }
    }
  },

  // Takes the oldest input into `out` (five ints); 0 when there is none.
  tarvel_page_take_input__deps: ['$tarvelPage'],
  tarvel_page_take_input: function (out) {
    const input = tarvelPage.queue.shift();
    if (!input) {
      return 0;
    }
    for (let i = 0; i < 5; ++i) {
      HEAP32[(out >> 2) + i] = input[i];
    }
    return 1;
  },

  tarvel_page_ratio__deps: ['$tarvelPage'],
  tarvel_page_ratio: function () {
    return tarvelPage.ratio();
  },

  // A form larger than the window is drawn smaller, never cropped: at fewer device pixels, so
  // its text stays as crisp as ever.
  tarvel_page_scale__deps: ['$tarvelPage'],
  tarvel_page_scale: function (width, height) {
    const fit = Math.min(1, window.innerWidth / width, window.innerHeight / height);
    return tarvelPage.ratio() * (fit > 0 ? fit : 1);
  },

  // The program has ended with `status`; `reason` (or 0) says why it could not run.
  tarvel_page_ended: function (status, reason) {
    Module['ended'](status, reason ? UTF8ToString(reason) : '');
  },
});
