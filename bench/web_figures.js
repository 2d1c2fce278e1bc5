// The web page's figures in the browsers (run by bench/measure-web.sh; it reports figures and
// passes or fails nothing):
//   node bench/web_figures.js SITE SECONDS [LOADS] [ROUNDS]
// Navigation to the first red pixel in headless Chromium; animation frames a second and frames
// drawn per animation frame in Chromium, Firefox and WebKitGTK; the same in Chromium and Firefox
// over three seconds after a slow start (the page's first ten animation frames kept busy for
// 24 ms each), in LOADS loads (default 10); what the page costs in Chromium and Firefox against
// two reference pages, at 1 and 3 device pixels per CSS pixel, in ROUNDS rounds (default 3;
// web_cost.js).
'use strict';
const {launch, open} = require('../tests/web/lib/browser_page');
const {serve} = require('../tests/web/lib/server');
const {poll} = require('../tests/web/lib/checks');
const {countFrames, drawing, slowStart} = require('../tests/web/lib/frames');
const {WebKitSession} = require('../tests/web/lib/webdriver');
const {costRows} = require('./web_cost');

const [site, secondsArgument, loadsArgument, roundsArgument] = process.argv.slice(2);
const seconds = Number(secondsArgument || 10);
const loads = Number(loadsArgument || 10);
const rounds = Number(roundsArgument || 3);

function row(name, value) {
  console.log(name.padEnd(48) + ' ' + value);
}

function framesRow(engine, counts) {
  row(engine + ': frames a second, drawn per frame',
      (counts.frames / counts.seconds).toFixed(1) + ', ' + (counts.drawn / counts.frames).toFixed(3));
}

// Watches the form's canvas at every animation frame from the start, for its first red pixel.
function watchFirstRed() {
  const look = () => {
    const canvas = document.getElementById('form');
    if (canvas && !canvas.hidden && canvas.width > 0) {
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 0; i < pixels.length; i += 4) {
        if (pixels[i] > 128 && pixels[i + 1] === 0 && pixels[i + 2] === 0) {
          window.firstRed = performance.now();
          return;
        }
      }
    }
    requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
}

// Frames drawn per animation frame over three seconds after a slow start, load after load.
async function afterASlowStart(browser, engine, origin) {
  const ratios = [];
  for (let load = 0; load < loads; ++load) {
    const {page} = await open(browser, origin + '/', {before: slowStart});
    await poll('the slow start over', () => page.evaluate(drawing));
    const counts = await page.evaluate(countFrames, 3000);
    ratios.push(counts.drawn / counts.frames);
    await page.close();
  }
  row(engine + ': drawn per frame, slow start, ' + loads + ' loads',
      ratios.map((ratio) => ratio.toFixed(3)).join(' '));
}

async function chromiumAndFirefox(origin) {
  for (const engine of ['chromium', 'firefox']) {
    const browser = await launch(engine);
    if (engine === 'chromium') {
      const firsts = [];
      for (let run = 0; run < 3; ++run) {
        const {page} = await open(browser, origin + '/', {before: watchFirstRed});
        firsts.push(await poll('the first red pixel', () => page.evaluate(() => window.firstRed)));
        await page.close();
      }
      row('chromium: navigation to first red pixel (ms)', firsts.map((t) => t.toFixed(0)).join(', '));
    }
    const {page} = await open(browser, origin + '/');
    await poll('frames', () => page.evaluate(drawing));
    framesRow(engine, await page.evaluate(countFrames, seconds * 1000));
    await page.close();
    await costRows(browser, engine, origin, seconds, rounds, row);
    await afterASlowStart(browser, engine, origin);
    await browser.close();
  }
}

async function webkit(origin) {
  const session = await WebKitSession.start();
  try {
    await session.go(origin + '/');
    await poll('frames', () => session.run('return typeof tarvelPage === "object" && ' +
        '!!tarvelPage.windows[0] && tarvelPage.windows[0].presents > 10;'));
    const counts = await session.call('POST', '/session/' + session.id + '/execute/async', {
      script: 'const done = arguments[arguments.length - 1]; (' + countFrames + ')(' +
          seconds * 1000 + ').then(done);',
      args: [],
    });
    framesRow('webkit', counts);
  } finally {
    await session.stop();
  }
}

(async () => {
  const server = await serve(site);
  try {
    await chromiumAndFirefox(server.origin);
    await webkit(server.origin);
  } finally {
    server.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
