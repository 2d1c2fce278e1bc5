// The built site in Chromium or Firefox, driven by puppeteer, served from 127.0.0.1:
//   node puppeteer_test.js chromium|firefox SITE FAULTY_SITE SCREENSHOT_DIR
// In both: the title, the canvas's size and place, red text that moves, and a clean console
// and network. In Chromium also: crisp text at 1.5 device pixels per CSS pixel and after a
// change from 1 to 2 while running, one frame drawn per animation frame, a hidden page drawing
// nothing but waking on its timer, the faulty build's error box, and the plain messages when
// the browser lacks a 2D canvas, WebAssembly or JavaScript. In both again: one frame drawn per
// animation frame after a slow start, in several loads; and, its service worker having kept
// the site, the page loading and running again with its server gone. In Chromium also: the
// browser's own verdict that the site is installable, and the icons it offers.
'use strict';
const {launch, open} = require('./lib/browser_page');
const {serve} = require('./lib/server');
const {check, keepScreenshot, poll, redTextMoves, solidRedShare, redBox} = require('./lib/checks');
const {cleanRun, formGeometry} = require('./lib/page_checks');
const {decodePng} = require('./lib/png');
const {countFrames, drawing, slowStart} = require('./lib/frames');

const [engine, site, faultySite, screenshots] = process.argv.slice(2);

async function runsCleanly(browser, origin) {
  const {page, record, screenshot} = await open(browser, origin + '/index.html');
  await poll('the title "Form1"', async () => (await page.title()) === 'Form1');
  await poll('the form shown', () => page.evaluate(() => !document.getElementById('form').hidden));
  const geometry = await formGeometry(page);
  check(geometry.width === 312 && geometry.height === 213,
      'the canvas is 312 x 213 CSS pixels, not ' + geometry.width + ' x ' + geometry.height);
  check(Math.abs(geometry.offCentreX) <= 1 && Math.abs(geometry.offCentreY) <= 1,
      'the canvas is centred: ' + JSON.stringify(geometry));
  check(!geometry.scrolls, 'the page has nothing to scroll');
  check(geometry.name === 'Form1', 'the canvas is named Form1 for assistive technology');
  // What it shows, in words a screen reader reads on demand: the face and the count, kept up
  // to date, never announced.
  const words = () => page.evaluate(() => {
    const line = document.getElementById(document.getElementById('form').getAttribute(
        'aria-describedby'));
    return line && line.getAttribute('aria-live') === 'off' && line.textContent;
  });
  const said = await poll('the form described in words', async () =>
    /^>:(\||\(\)) +\d+$/.test(await words()) && words());
  await poll('its words kept up to date', async () => (await words()) !== said);
  const [first, second] = await redTextMoves(screenshot);
  console.log(engine + ': red text at ' + JSON.stringify(first) + ' then ' + JSON.stringify(second));
  cleanRun(record, origin);
  fetchedOnce(record);
  await page.close();
}

// The program and its module are each fetched once, preloaded or not.
function fetchedOnce(record) {
  for (const file of ['tarvel.js', 'tarvel.wasm']) {
    const times = record.requests.filter((url) => url.endsWith('/' + file)).length;
    check(times === 1, file + ' fetched ' + times + ' times');
  }
}

// Frames go straight onto the form's canvas, as the browser draws fills and text: no pixels
// are read back or put, frame after frame.
async function drawnStraightOntoTheCanvas(browser, origin) {
  const count = () => {
    window.pixelCalls = 0;
    for (const name of ['getImageData', 'putImageData']) {
      const original = CanvasRenderingContext2D.prototype[name];
      CanvasRenderingContext2D.prototype[name] = function (...args) {
        ++window.pixelCalls;
        return original.apply(this, args);
      };
    }
  };
  const {page} = await open(browser, origin + '/', {before: count});
  const {calls} = await poll('120 frames drawn', () => page.evaluate(() =>
    typeof tarvelPage === 'object' && tarvelPage.windows[0] &&
      tarvelPage.windows[0].presents >= 120 && {calls: window.pixelCalls}));
  check(calls === 0, calls + ' pixel reads and puts in 120 frames');
  await page.close();
}

// In a window narrower or lower than the form, the form shrinks to fit, whole, with its
// proportions and a backing store of its shown size in device pixels (so crisp), and runs.
async function fitsASmallWindow(browser, origin) {
  for (const [width, height] of [[300, 500], [320, 200]]) {
    const {page, screenshot} = await open(browser, origin + '/', {scale: 2, width, height});
    await poll('the form shown', () => page.evaluate(() => !document.getElementById('form').hidden));
    const fitted = () => page.evaluate(() => {
      const canvas = document.getElementById('form');
      const rect = canvas.getBoundingClientRect();
      return rect.left >= 0 && rect.top >= 0 && rect.right <= window.innerWidth + 0.5 &&
        rect.bottom <= window.innerHeight + 0.5 &&
        Math.abs(canvas.width - rect.width * 2) <= 1 && Math.abs(canvas.height - rect.height * 2) <= 1 &&
        Math.abs(rect.width / rect.height - 312 / 213) < 0.02 &&
        {width: rect.width, height: rect.height};
    });
    const shown = await poll('the form fitted to ' + width + ' x ' + height, fitted);
    await redTextMoves(screenshot);
    console.log(engine + ': in ' + width + ' x ' + height + ', the form is ' +
        shown.width.toFixed(1) + ' x ' + shown.height.toFixed(1));
    await page.close();
  }
}

// A host that serves the module as a plain file: it still runs, fetched once, with a clean
// console.
async function plainModuleType(browser, site) {
  const plain = await serve(site, 'application/octet-stream');
  try {
    const {page, record} = await open(browser, plain.origin + '/');
    await poll('the title "Form1" (module served as a plain file)',
        async () => (await page.title()) === 'Form1');
    cleanRun(record, plain.origin);
    fetchedOnce(record);
    await page.close();
  } finally {
    plain.close();
  }
}

// At `scale` device pixels per CSS pixel the text is drawn at the device's pixels, with a
// backing store of that many pixels: as measured, crisp text there is 0.34 to 0.69 solid red,
// text stretched from CSS pixels at most 0.16. The median of five screenshots decides. With
// `from`, the page starts at that scale and is moved to `scale` while it runs (as by zoom).
async function crispAt(browser, origin, scale, from = scale) {
  const {page, screenshot} = await open(browser, origin + '/', {scale: from});
  if (from !== scale) {
    await poll('the form shown', () => page.evaluate(() => !document.getElementById('form').hidden));
    await page.setViewport({width: 800, height: 600, deviceScaleFactor: scale});
    await poll('the backing store following the new ratio', () => page.evaluate((width) =>
      document.getElementById('form').width === width, Math.round(312 * scale)));
  }
  const shares = [];
  await poll('five screenshots with red text at scale ' + scale, async () => {
    const image = await screenshot();
    if (redBox(image)) {
      shares.push(solidRedShare(image));
    }
    return shares.length >= 5;
  });
  shares.sort((a, b) => a - b);
  const median = shares[2];
  if (median <= 0.25) {
    keepScreenshot(screenshots, engine + '-scale-' + scale, await page.screenshot());
  }
  check(median > 0.25, 'crisp text at scale ' + scale + ': solid red share ' + median.toFixed(2));
  const store = await page.evaluate(() => {
    const canvas = document.getElementById('form');
    return [canvas.width, canvas.height];
  });
  check(store[0] === Math.round(312 * scale),
      'the backing store follows the ratio: ' + store + ' at ' + scale);
  console.log(engine + ': solid red share ' + median.toFixed(2) + ' at scale ' + scale);
  await page.close();
}

// Over three seconds, the form is drawn once per animation frame, at the browser's pace.
async function oneFramePerAnimationFrame(browser, origin) {
  const {page} = await open(browser, origin + '/');
  await poll('the first frames', () => page.evaluate(drawing));
  const counts = await page.evaluate(countFrames, 3000);
  console.log(engine + ': ' + JSON.stringify(counts));
  check(Math.abs(counts.drawn - counts.frames) <= 3,
      'one frame drawn per animation frame: ' + JSON.stringify(counts));
  check(counts.frames / counts.seconds > 20, 'frames come at the browser\'s pace');
  await page.close();
}

// The page's first ten animation frames kept busy for 24 ms each (as by a loaded machine at
// start-up) must not leave the page drawing every other frame: over the three seconds after
// them, one frame drawn per animation frame, load after load.
async function oneFramePerAnimationFrameAfterASlowStart(browser, origin) {
  for (let load = 1; load <= 5; ++load) {
    const {page} = await open(browser, origin + '/', {before: slowStart});
    await poll('the slow start over and frames drawn', () => page.evaluate(drawing));
    const counts = await page.evaluate(countFrames, 3000);
    const ratio = counts.drawn / counts.frames;
    console.log(engine + ', after a slow start, load ' + load + ': ' + JSON.stringify(counts));
    check(ratio >= 0.98 && ratio <= 1.02,
        'one frame drawn per animation frame after a slow start: ' + JSON.stringify(counts));
    await page.close();
  }
}

// The faulty build's error box: a real OK button over the drawn one, which has the keyboard's
// focus and keeps it on Tab, and nothing to scroll. Dismissed by `how` (the button clicked, as
// a touch or a screen reader does, or Enter); then the page and its title say it has ended.
async function errorBoxThenEnded(browser, origin, how) {
  const {page, record} = await open(browser, origin + '/');
  const words = await poll('the error box', () => page.evaluate(() => {
    const box = document.querySelector('dialog.box[open]');
    return box && box.querySelector('canvas').width > 0 && box.textContent;
  }));
  check(/run-time error in StepLabel: /.test(words), 'the box says what went wrong: ' + words);
  const line = record.console.find((message) => message.type === 'error');
  check(line && line.text.startsWith('Tarvel: run-time error in StepLabel: '),
      'the report goes to the console first: ' + JSON.stringify(record.console));
  const before = await page.evaluate(() => document.getElementById('status').textContent);
  check(before === '', 'nothing said of an end while the box is up');
  const onOk = () => document.activeElement === document.querySelector('dialog.box[open] button');
  const box = await page.evaluate(() => {
    const dialog = document.querySelector('dialog.box[open]');
    const ok = dialog.querySelector('button').getBoundingClientRect();
    const canvas = dialog.querySelector('canvas').getBoundingClientRect();
    return {
      ok: dialog.querySelector('button').textContent,
      focused: document.activeElement === dialog.querySelector('button'),
      over: ok.width > 0 && ok.left >= canvas.left && ok.right <= canvas.right &&
        ok.top >= canvas.top && ok.bottom <= canvas.bottom,
      scrolls: dialog.scrollHeight > dialog.clientHeight || dialog.scrollWidth > dialog.clientWidth,
    };
  });
  check(box.ok === 'OK' && box.focused && box.over && !box.scrolls, 'the box: ' + JSON.stringify(box));
  await page.keyboard.press('Tab');
  check(await page.evaluate(onOk), 'Tab took the focus off the box\'s OK');
  if (how === 'click') {
    await page.click('dialog.box[open] button');
  } else {
    await page.keyboard.press('Enter');
  }
  const said = await poll('the page saying it ended', () => page.evaluate(() =>
    !document.querySelector('dialog.box') && document.getElementById('status').textContent));
  check(said === 'Tarvel has ended after a run-time error.', 'the page says: ' + said);
  const [title, code] = await page.evaluate(() =>
    [document.title, document.getElementById('status').dataset.status]);
  check(title === 'Tarvel has ended' && code === '1', 'title ' + title + ', status ' + code);
  await page.close();
}

// A hidden page is given no animation frames and may only set timers, as a hidden tab; here
// the page is made to look hidden (its visibility, and its frames held back) to see that it
// draws nothing then, still wakes on its timer, and draws again once shown.
function pretendHidden() {
  let hidden = false;
  let timers = 0;
  const held = [];
  const request = window.requestAnimationFrame.bind(window);
  const setTimer = window.setTimeout.bind(window);
  Object.defineProperty(Document.prototype, 'hidden', {get: () => hidden, configurable: true});
  Object.defineProperty(Document.prototype, 'visibilityState',
      {get: () => (hidden ? 'hidden' : 'visible'), configurable: true});
  window.requestAnimationFrame = (callback) => (hidden ? held.push(callback) : request(callback));
  window.setTimeout = (...args) => {
    timers += hidden ? 1 : 0;
    return setTimer(...args);
  };
  window.pretend = {
    timers: () => timers,
    show: (shown) => {
      hidden = !shown;
      document.dispatchEvent(new Event('visibilitychange'));
      while (shown && held.length) {
        request(held.shift());
      }
    },
  };
}

async function hiddenThenShown(browser, origin) {
  const {page, record} = await open(browser, origin + '/', {before: pretendHidden});
  const presents = () => page.evaluate(() => tarvelPage.windows[0].presents);
  await poll('the first frames', () => page.evaluate(() =>
    typeof tarvelPage === 'object' && tarvelPage.windows[0] && tarvelPage.windows[0].presents > 10));
  await page.evaluate(() => pretend.show(false));
  // A frame asked for before the page was hidden may still come; none after.
  await poll('a timer set while hidden', () => page.evaluate(() => pretend.timers() >= 1));
  const hiddenAt = await presents();
  await poll('more timers set while hidden', () => page.evaluate(() => pretend.timers() >= 4));
  check((await presents()) === hiddenAt, 'nothing is drawn while the page is hidden');
  await page.evaluate(() => pretend.show(true));
  await poll('drawing again once shown', async () => (await presents()) > hiddenAt + 10);
  cleanRun(record, origin);
  await page.close();
}

// Installed, then without a network: the page registers its service worker, which keeps the
// release's files in a cache named for the release and deletes this site's older ones (not
// another site's, nor another copy's on the same origin); once it controls the page, a reload
// with the server gone (and, in Chromium, the browser offline) still runs the form. The
// server lets the browser keep nothing in its HTTP cache, so only the worker's copy can serve.
async function runsOffline(browser, site) {
  const own = await serve(site, null, true);
  const origin = own.origin;
  try {
    const {page, record} = await open(browser, origin + '/tarvel.svg');
    const scope = origin + '/';
    const others = ['another site', 'tarvel 0.99 ' + origin + '/elsewhere/'];
    await page.evaluate((names) => Promise.all(names.map((name) => caches.open(name))),
        ['tarvel 0.99 ' + scope].concat(others));
    await page.goto(scope);
    await poll('the title "Form1"', async () => (await page.title()) === 'Form1');
    await poll('the service worker controlling the page',
        () => page.evaluate(() => navigator.serviceWorker.controller !== null));
    const version = await page.evaluate(() =>
      document.querySelector('meta[name="version"]').content);
    const names = await page.evaluate(() => caches.keys());
    check(JSON.stringify(names.sort()) ===
        JSON.stringify(['tarvel ' + version + ' ' + scope].concat(others).sort()),
        'the caches once the worker runs: ' + JSON.stringify(names));

    own.close();
    await poll('the server gone', () => fetch(scope).then(() => false, () => true));
    if (engine === 'chromium') {
      await page.setOfflineMode(true);
    }
    for (const list of Object.values(record)) {
      list.length = 0;
    }
    await page.reload();
    await poll('the title "Form1" offline', async () => (await page.title()) === 'Form1');
    const screenshot = async () => decodePng(Buffer.from(await page.screenshot({type: 'png'})));
    const [first, second] = await redTextMoves(screenshot);
    console.log(engine + ', offline: red text at ' + JSON.stringify(first) + ' then ' +
        JSON.stringify(second));
    const said = await page.evaluate(() => document.getElementById('status').textContent);
    check(said === '', 'offline, the page says: ' + said);
    cleanRun(record, origin);
    await page.close();
  } finally {
    own.close();
  }
}

// The site's PNG at `url`, read.
async function png(url) {
  const response = await fetch(url);
  check(response.ok && response.headers.get('Content-Type') === 'image/png',
      url + ': ' + response.status + ' ' + response.headers.get('Content-Type'));
  return decodePng(Buffer.from(await response.arrayBuffer()));
}

// Chromium finds the site installable, with an id of its own; its icons are PNGs of the sizes
// the manifest says: the large ones the 32-pixel icon scaled up pixel for pixel, the maskable
// one opaque with everything but the black inside the circle a mask keeps, and the touch
// icon the page names 180 pixels and opaque.
async function installable(browser, origin) {
  const {page} = await open(browser, origin + '/');
  const cdp = await page.createCDPSession();
  const verdict = await poll('the manifest read', async () => {
    const got = await cdp.send('Page.getAppManifest');
    return got.manifest && got;
  });
  check(verdict.errors.length === 0, 'manifest errors: ' + JSON.stringify(verdict.errors));
  check(verdict.manifest.id === origin + '/', 'the app\'s id: ' + verdict.manifest.id);
  const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, 'not installable: ' +
      JSON.stringify(installabilityErrors));

  const small = await png(origin + '/tarvel-32.png');
  const icons = JSON.parse(verdict.data).icons.filter((icon) => icon.type === 'image/png');
  const seen = [];
  for (const icon of icons) {
    const image = await png(origin + '/' + icon.src);
    const size = image.width;
    check(icon.sizes === size + 'x' + image.height && size === image.height,
        icon.src + ' is ' + size + ' x ' + image.height + ', not ' + icon.sizes);
    if (icon.purpose === 'maskable') {
      check(image.opaque, icon.src + ' is opaque');
      const reach = image.pixels.reduce((far, pixel, i) => (pixel === 0 ? far : Math.max(far,
          Math.hypot(i % size + 0.5 - size / 2, Math.floor(i / size) + 0.5 - size / 2))), 0);
      check(reach <= 0.4 * size && reach > 0.3 * size,
          icon.src + ': drawn out to ' + reach.toFixed(1) + ' px from the centre of ' + size);
    } else if (size > 32) {
      for (let i = 0; i < size * size; ++i) {
        const [x, y] = [i % size, Math.floor(i / size)];
        check(image.at(x, y) === small.at(Math.floor(x * 32 / size), Math.floor(y * 32 / size)),
            icon.src + ' differs from the 32-pixel icon at ' + x + ', ' + y);
      }
    }
    seen.push(size + (icon.purpose === 'maskable' ? ' maskable' : ''));
  }
  check(['192', '512', '512 maskable'].every((size) => seen.includes(size)),
      'the manifest\'s PNG icons: ' + seen);
  const touch = await page.evaluate(() => {
    const link = document.querySelector('link[rel="apple-touch-icon"]');
    return link && link.href;
  });
  check(touch, 'no touch icon');
  const image = await png(touch);
  check(image.width === 180 && image.height === 180 && image.opaque,
      'the touch icon is ' + image.width + ' x ' + image.height +
      (image.opaque ? '' : ', not opaque'));
  console.log(engine + ': installable; PNG icons ' + seen.join(', ') + ', touch icon 180');
  await page.close();
}

// Without JavaScript the page says what it needs.
async function noScript(browser, origin) {
  const page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto(origin + '/');
  const said = await page.evaluate(() => document.body.innerText);
  check(/JavaScript turned off/.test(said), 'without JavaScript the page says: ' + said);
  await page.close();
}

// Without a 2D canvas or WebAssembly, or with WebAssembly refused, the page says so in plain
// words, with status 2 for automation.
async function platformFailures(browser, origin) {
  const lacks = {
    'no 2D canvas': () => {
      HTMLCanvasElement.prototype.getContext = () => null;
    },
    'no WebAssembly': () => {
      delete window.WebAssembly;
    },
    'WebAssembly refused': () => {
      const refuse = () => Promise.reject(new WebAssembly.CompileError('refused'));
      WebAssembly.instantiate = refuse;
      WebAssembly.instantiateStreaming = refuse;
    },
  };
  for (const [what, before] of Object.entries(lacks)) {
    const {page, record} = await open(browser, origin + '/', {before});
    const said = await poll('the page saying it cannot run (' + what + ')', () =>
      page.evaluate(() => document.getElementById('status').textContent));
    check(/^Tarvel cannot run in this browser: .+\. Try another browser, or a newer version of this one\.$/
        .test(said), what + ': the page says ' + said);
    const code = await page.evaluate(() => document.getElementById('status').dataset.status);
    check(code === '2', what + ': status ' + code);
    check(record.console.some((message) => message.type === 'error'),
        what + ': the console says so too');
    console.log(engine + ', ' + what + ': ' + said);
    await page.close();
  }
}

(async () => {
  const server = await serve(site);
  const faulty = await serve(faultySite);
  const browser = await launch(engine);
  try {
    await runsCleanly(browser, server.origin);
    await plainModuleType(browser, site);
    await fitsASmallWindow(browser, server.origin);
    await errorBoxThenEnded(browser, faulty.origin, engine === 'chromium' ? 'click' : 'Enter');
    await oneFramePerAnimationFrameAfterASlowStart(browser, server.origin);
    await runsOffline(browser, site);
    if (engine === 'chromium') {
      await drawnStraightOntoTheCanvas(browser, server.origin);
      await installable(browser, server.origin);
      await crispAt(browser, server.origin, 1.5);
      await crispAt(browser, server.origin, 2, 1);
      await oneFramePerAnimationFrame(browser, server.origin);
      await hiddenThenShown(browser, server.origin);
      await platformFailures(browser, server.origin);
      await noScript(browser, server.origin);
    }
  } finally {
    await browser.close();
    server.close();
    faulty.close();
  }
})().catch((error) => {
  console.error(engine + ': ' + error.message);
  process.exit(1);
});
