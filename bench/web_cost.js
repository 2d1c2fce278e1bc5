// What the page costs the browser, against two pages for scale (used by web_figures.js): an
// empty page that only asks for animation frames (what any animation costs), and a page that
// draws a label of its own at every frame with one fillRect and one fillText and nothing else
// (what any canvas that changes at every frame costs, however it is drawn). Each is loaded in
// turn, round after round, so a machine busy with other work weighs on all three alike.
//
// Two measures, as a share of one core: "main thread", the renderer main thread's busy time
// (Chromium's own task accounting), and "processes", the processor time of all the browser's
// processes (from /proc, so Firefox too) over the same span.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {open} = require('../tests/web/lib/browser_page');
const {serve} = require('../tests/web/lib/server');

const kTicks = 100;  // clock ticks a second in /proc's stat (USER_HZ)

const kCanvasOnly = `'use strict';
const ratio = window.devicePixelRatio || 1;
const canvas = document.getElementById('form');
canvas.width = Math.round(312 * ratio);
canvas.height = Math.round(213 * ratio);
canvas.style.width = '312px';
canvas.style.height = '213px';
const context = canvas.getContext('2d', {alpha: false});
context.fillRect(0, 0, canvas.width, canvas.height);
context.font = 32 * ratio + 'px sans-serif';
let count = 0;
let last = [0, 0, 0, 0];
const frame = () => {
  ++count;
  const x = (count * 8 * ratio) % canvas.width;
  const text = '>:|    ' + count;
  context.fillStyle = '#000000';
  context.fillRect(last[0], last[1], last[2], last[3]);
  last = [x, 80 * ratio, Math.ceil(context.measureText(text).width), 38 * ratio];
  context.fillStyle = '#ff0000';
  context.fillText(text, x, 110 * ratio);
  requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
`;

// Serves a page of one script; resolves to {origin, close}.
async function servePage(script, body) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvel-cost-'));
  fs.writeFileSync(path.join(folder, 'index.html'), '<!DOCTYPE html><title>reference</title>' +
      '<style>body{margin:0;background:#000}</style>' + body + '<script src="page.js"></script>');
  fs.writeFileSync(path.join(folder, 'page.js'), script);
  const server = await serve(folder);
  return {origin: server.origin, close: () => {
    server.close();
    fs.rmSync(folder, {recursive: true});
  }};
}

// Processor time (s) of `root` and of every process below it, by process.
function treeSeconds(root) {
  const parents = new Map();
  const times = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) {
      continue;
    }
    try {
      const stat = fs.readFileSync('/proc/' + entry + '/stat', 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / kTicks);
    } catch {
      // the process ended meanwhile
    }
  }
  const below = new Map();
  for (const [pid, seconds] of times) {
    for (let up = pid; up > 1; up = parents.get(up)) {
      if (up === root) {
        below.set(pid, seconds);
        break;
      }
    }
  }
  return below;
}

// The processor time spent between two readings of treeSeconds: by the processes alive at the
// second (a process that ended meanwhile, such as the last page's, takes its time with it).
function secondsBetween(before, after) {
  let total = 0;
  for (const [pid, seconds] of after) {
    total += seconds - (before.get(pid) || 0);
  }
  return total;
}

async function measure(browser, page, engine, seconds) {
  const pid = browser.process().pid;
  const metrics = () => (engine === 'chromium' ? page.metrics() : null);
  const before = [await metrics(), treeSeconds(pid), performance.now()];
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = [await metrics(), treeSeconds(pid), performance.now()];
  const span = (after[2] - before[2]) / 1000;
  return {
    main: before[0] && (after[0].TaskDuration - before[0].TaskDuration) /
        (after[0].Timestamp - before[0].Timestamp),
    processes: secondsBetween(before[1], after[1]) / span,
  };
}

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Rows of figures for `engine`: each page at 1 and 3 device pixels per CSS pixel, `rounds`
// times over `seconds` each, and the median of Tarvel's share over each reference's.
async function costRows(browser, engine, origin, seconds, rounds, row) {
  const empty = await servePage('const frame = () => requestAnimationFrame(frame);\n' +
      'requestAnimationFrame(frame);\n', '');
  const canvasOnly = await servePage(kCanvasOnly, '<canvas id="form"></canvas>');
  const pages = [['Tarvel', origin], ['empty page', empty.origin], ['canvas only', canvasOnly.origin]];
  try {
    for (const scale of [1, 3]) {
      const shares = new Map(pages.map(([name]) => [name, []]));
      for (let round = 0; round < rounds; ++round) {
        for (const [name, url] of pages) {
          const {page} = await open(browser, url + '/', {scale});
          await new Promise((resolve) => setTimeout(resolve, 3000));  // past the start-up work
          shares.get(name).push(await measure(browser, page, engine, seconds));
          await page.close();
        }
      }
      for (const measureName of engine === 'chromium' ? ['main', 'processes'] : ['processes']) {
        const label = measureName === 'main' ? 'main thread' : 'processes';
        const of = (name) => shares.get(name).map((share) => 100 * share[measureName]);
        for (const [name] of pages) {
          row(engine + ': ' + label + ', ' + name + ', DPR ' + scale,
              of(name).map((value) => value.toFixed(2)).join(' ') + ' %');
        }
        const ratio = (name) => median(of('Tarvel').map((value, i) => value / of(name)[i]));
        row(engine + ': ' + label + ', DPR ' + scale + ', Tarvel over',
            'empty ' + ratio('empty page').toFixed(2) + 'x, canvas only ' +
            ratio('canvas only').toFixed(2) + 'x (medians of the rounds)');
      }
    }
  } finally {
    empty.close();
    canvasOnly.close();
  }
}

module.exports = {costRows};
