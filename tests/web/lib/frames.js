// Frames drawn against the browser's animation frames, counted inside the page, and a slow
// start made on purpose. The functions named "in the page" run there (page.evaluate or
// evaluateOnNewDocument), so they use nothing from here.
'use strict';

// In the page, over `milliseconds`: the animation frames that came, and the frames the form
// was drawn in meanwhile.
function countFrames(milliseconds) {
  return new Promise((resolve) => {
    const form = () => tarvelPage.windows[0];
    const drawnBefore = form().presents;
    const began = performance.now();
    let frames = 0;
    const count = () => {
      ++frames;
      const elapsed = performance.now() - began;
      if (elapsed < milliseconds) {
        requestAnimationFrame(count);
      } else {
        resolve({frames, drawn: form().presents - drawnBefore, seconds: elapsed / 1000});
      }
    };
    requestAnimationFrame(count);
  });
}

// In the page, before its own scripts: the first ten animation frames the page asks for each
// keep it busy for 24 ms before its callback runs, as a loaded machine would at start-up. The
// page's program asks for them first, so these are its first frames. `slowFrames.left` says
// how many are still to come.
function slowStart() {
  const request = window.requestAnimationFrame.bind(window);
  window.slowFrames = {left: 10};
  window.requestAnimationFrame = (callback) => request((time) => {
    if (window.slowFrames.left > 0) {
      --window.slowFrames.left;
      const end = performance.now() + 24;
      while (performance.now() < end) {
        // busy, on purpose
      }
    }
    callback(time);
  });
}

// Whether the form has been drawn more than ten times (and, after a slow start, that start is
// over), in the page.
function drawing() {
  return typeof tarvelPage === 'object' && !!tarvelPage.windows[0] &&
      tarvelPage.windows[0].presents > 10 && (!window.slowFrames || window.slowFrames.left === 0);
}

module.exports = {countFrames, slowStart, drawing};
