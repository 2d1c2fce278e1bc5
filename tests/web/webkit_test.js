// The built site in WebKitGTK (the engine family of Safari), through its WebDriver:
//   node webkit_test.js SITE SCREENSHOT_DIR
// The title, the canvas's size and place, red text that moves, every request made to the
// page's own origin and answered, and crisp text after the page is zoomed. (Plain WebDriver
// cannot read the console.)
'use strict';
const {serve} = require('./lib/server');
const {decodePng} = require('./lib/png');
const {check, keepScreenshot, poll, redBox, redTextMoves, stretchedShare} =
    require('./lib/checks');
const {formGeometry} = require('./lib/page_checks');
const {WebKitSession} = require('./lib/webdriver');

const [site, screenshots] = process.argv.slice(2);

// Zooms the page in, a step at a time, until its viewport is at most half as many CSS pixels
// wide as it was (207 % in MiniBrowser, four steps); returns the zoom, so seen.
async function zoomPast2(webkit) {
  const viewportWidth = () => webkit.run('return visualViewport.width;');
  const unzoomed = await viewportWidth();
  let width = unzoomed;
  for (let step = 0; unzoomed / width < 2; ++step) {
    check(step < 10, 'the page zooms: ' + unzoomed / width + ' after ten steps');
    webkit.zoomIn(1);
    const before = width;
    width = await poll('the page zoomed a step', async () => {
      const now = await viewportWidth();
      return now < before && now;
    });
  }
  return unzoomed / width;
}

// Zoomed past 200 %, where WebKit leaves devicePixelRatio at 1: the backing store grows with
// the zoom and the text, twice as large on the screen, is drawn at the screen's pixels, not
// stretched. The median of five screenshots decides.
async function crispAfterZoom(webkit, textHeight) {
  const zoom = await zoomPast2(webkit);
  const store = await poll('the backing store following the zoom', () => webkit.run(`
      const canvas = document.getElementById('form');
      const rect = canvas.getBoundingClientRect();
      return Math.abs(canvas.width / rect.width - ${zoom}) < 0.02 &&
          Math.abs(canvas.height / rect.height - ${zoom}) < 0.02 && [canvas.width, canvas.height];`));
  const shares = [];
  let png;
  await poll('five screenshots with red text after zoom', async () => {
    png = await webkit.screenshot();
    const image = decodePng(png);
    const box = redBox(image);
    // Either face, zoomed: the other one's parts reach a little higher or lower.
    if (box && box.bottom - box.top > 1.6 * textHeight) {
      shares.push(stretchedShare(image));
    }
    return shares.length >= 5;
  });
  shares.sort((a, b) => a - b);
  if (shares[2] >= 0.2) {
    keepScreenshot(screenshots, 'webkit-zoomed', png);
  }
  check(shares[2] < 0.2, 'crisp text after zoom: stretched share ' + shares[2].toFixed(2));
  console.log('webkit: backing store ' + store + ' at zoom ' + zoom.toFixed(4) +
      ', stretched share ' + shares[2].toFixed(2));
}

(async () => {
  const server = await serve(site);
  const webkit = await WebKitSession.start();
  try {
    await webkit.go(server.origin + '/');
    await poll('the title "Form1"', async () => (await webkit.title()) === 'Form1');
    await poll('the form shown', () => webkit.run(
        'return !document.getElementById("form").hidden;'));
    const geometry = await formGeometry((f) => webkit.run('return (' + f + ')();'));
    check(Math.abs(geometry.width - 312) < 0.01 && Math.abs(geometry.height - 213) < 0.01,
        'the canvas is 312 x 213 CSS pixels: ' + JSON.stringify(geometry));
    check(Math.abs(geometry.offCentreX) <= 1 && Math.abs(geometry.offCentreY) <= 1,
        'the canvas is centred: ' + JSON.stringify(geometry));
    check(!geometry.scrolls, 'the page has nothing to scroll');
    const [first, second] = await redTextMoves(async () => decodePng(await webkit.screenshot()))
        .catch(async (error) => {
          keepScreenshot(screenshots, 'webkit', await webkit.screenshot());
          throw error;
        });
    console.log('webkit: red text at ' + JSON.stringify(first) + ' then ' +
        JSON.stringify(second));
    const requests = await webkit.run(`return performance.getEntriesByType('resource')
        .concat(performance.getEntriesByType('navigation'))
        .map((entry) => [entry.name, entry.responseStatus === undefined ? 200 : entry.responseStatus]);`);
    const away = requests.filter(([url]) => !url.startsWith(server.origin + '/'));
    check(away.length === 0, 'requests off the page\'s origin: ' + JSON.stringify(away));
    const failed = requests.filter(([, status]) => status >= 400);
    check(failed.length === 0, 'failed requests: ' + JSON.stringify(failed));
    check(requests.some(([url]) => url.endsWith('/tarvel.wasm')), 'the program was fetched');
    const said = await webkit.run('return document.getElementById("status").textContent;');
    check(said === '', 'the page says nothing of an ending: ' + said);
    await crispAfterZoom(webkit, first.bottom - first.top);
  } finally {
    await webkit.stop();
    server.close();
  }
})().catch((error) => {
  console.error('webkit: ' + error.message);
  process.exit(1);
});
