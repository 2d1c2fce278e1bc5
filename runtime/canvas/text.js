// The browser's own text, for the text engine (text_engine.cpp) and its surfaces (surface.cpp):
// a canvas measures and draws with the same font, so a label fits what is drawn. Pixels a
// canvas of the page shows are drawn straight onto it, fills and text as the browser draws
// them, with nothing copied or converted. Other pixels (none the page shows) go through a
// scratch canvas: the area is copied in from wasm memory, the text drawn over it (blending its
// antialiased edges with what is there), and the area copied back.
mergeInto(LibraryManager.library, {
  // The page's canvases' 2D contexts, by the address of the pixels each shows (page.js keeps
  // this up to date as windows open, change size and close). A context's `tarvelSays`, where
  // the page gives one, hears each text drawn on it.
  $tarvelCanvases: {},
  $tarvelText: {
    context: null,
    // The scratch canvas's 2D context, at least `width` x `height`; null without a 2D canvas.
    scratch: function (width, height) {
      if (!tarvelText.context) {
        const canvas = typeof document !== 'undefined' ? document.createElement('canvas')
          : typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(1, 1) : null;
        // Read back on every draw: the browser keeps such a canvas in ordinary memory.
        tarvelText.context = canvas ? canvas.getContext('2d', {willReadFrequently: true}) : null;
        if (!tarvelText.context) {
          return null;
        }
      }
      const canvas = tarvelText.context.canvas;
      if (canvas.width < width || canvas.height < height) {
        canvas.width = Math.max(canvas.width, width);
        canvas.height = Math.max(canvas.height, height);
        tarvelText.context.tarvelFont = null;  // a new size resets the context, font and all
      }
      return tarvelText.context;
    },
    // A CSS colour for 0xRRGGBB.
    colour: function (rgb) {
      return '#' + (rgb & 0xffffff).toString(16).padStart(6, '0');
    },
    // Sets a context's font, parsed by the browser only when it changes.
    font: function (context, css) {
      const font = UTF8ToString(css);
      if (context.tarvelFont !== font) {
        context.font = font;
        context.tarvelFont = font;
      }
    },
    string: function (text, length) {
      let result = '';
      for (let i = 0; i < length; ++i) {
        result += String.fromCharCode(HEAPU16[(text >> 1) + i]);
      }
      return result;
    },
  },

  tarvel_text_start__deps: ['$tarvelText'],
  tarvel_text_start: function () {
    return tarvelText.scratch(1, 1) ? 1 : 0;
  },

  // Writes the font's ascent and descent above and below the baseline, in pixels.
  tarvel_text_metrics__deps: ['$tarvelText'],
  tarvel_text_metrics: function (css, out) {
    const context = tarvelText.scratch(1, 1);
    tarvelText.font(context, css);
    const metrics = context.measureText('Hg');
    HEAPF64[out >> 3] = metrics.fontBoundingBoxAscent;
    HEAPF64[(out >> 3) + 1] = metrics.fontBoundingBoxDescent;
  },

  tarvel_text_width__deps: ['$tarvelText'],
  tarvel_text_width: function (css, text, length) {
    const context = tarvelText.scratch(1, 1);
    tarvelText.font(context, css);
    return context.measureText(tarvelText.string(text, length)).width;
  },

  // Draws `text` with its baseline's left end at (x, baseline) in `rgb`, onto the XRGB pixels
  // at `pixels` (rows `stride` bytes apart), nothing of it outside the area given.
  tarvel_text_draw__deps: ['$tarvelText', '$tarvelPixelImage'],
  tarvel_text_draw: function (css, text, length, x, baseline, rgb, pixels, stride,
                              left, top, width, height) {
    const context = tarvelText.scratch(width, height);
    const image = tarvelPixelImage(context, pixels, stride, left, top, width, height);
    context.putImageData(image, 0, 0);
    tarvelText.font(context, css);
    context.fillStyle = tarvelText.colour(rgb);
    context.textBaseline = 'alphabetic';
    context.fillText(tarvelText.string(text, length), x - left, baseline - top);
    const drawn = context.getImageData(0, 0, width, height).data;
    for (let row = 0; row < height; ++row) {
      let to = ((pixels + (top + row) * stride) >> 2) + left;
      let from = row * width * 4;
      for (let column = 0; column < width; ++column, ++to, from += 4) {
        HEAPU32[to] = (drawn[from] << 16) | (drawn[from + 1] << 8) | drawn[from + 2];
      }
    }
  },

  tarvel_canvas_find__deps: ['$tarvelCanvases'],
  tarvel_canvas_find: function (pixels, width, height) {
    const context = tarvelCanvases[pixels];
    return context && context.canvas.width === width && context.canvas.height === height ? 1 : 0;
  },

  tarvel_canvas_fill__deps: ['$tarvelCanvases', '$tarvelText'],
  tarvel_canvas_fill: function (pixels, x, y, width, height, rgb) {
    const context = tarvelCanvases[pixels];
    context.fillStyle = tarvelText.colour(rgb);
    context.fillRect(x, y, width, height);
  },

  // As tarvel_text_draw, onto the canvas: the text clipped to the area, the clip undone after.
  tarvel_canvas_text__deps: ['$tarvelCanvases', '$tarvelText'],
  tarvel_canvas_text: function (pixels, css, text, length, x, baseline, rgb,
                                left, top, width, height) {
    const context = tarvelCanvases[pixels];
    tarvelText.font(context, css);
    context.fillStyle = tarvelText.colour(rgb);
    context.save();
    context.beginPath();
    context.rect(left, top, width, height);
    context.clip();
    const string = tarvelText.string(text, length);
    context.fillText(string, x, baseline);
    context.restore();
    if (context.tarvelSays) {
      context.tarvelSays(string);
    }
  },
});
