// Figures of the browser version (a benchmark, not a test): the size of what a phone downloads,
// raw and compressed; the time from navigation to the first frame on the canvas in headless
// chromium on loopback; and the frame time of a 6 x 6 board with 25 enemies in chromium's
// software WebGL, beside the desktop build's frame time on the same board in the same run.
//
//   node tests/web/measure.mjs [--page DIR] [--desktop PASSO] [--seconds S]
//
// --desktop names the desktop program (a release build: build/release/src/passo); it runs on a
// private Xvfb display (xvfb-run) with Mesa's software OpenGL, in a window of the page's size.

import { spawnSync } from "node:child_process";
import { readFile, writeFile, mkdtemp } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { gzipSync, brotliCompressSync, constants } from "node:zlib";
import { launchChromium, serve } from "./page.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const pageDir = resolve(option("--page", join(here, "../../build/web")));
const desktop = option("--desktop", null);
const seconds = Number(option("--seconds", "10"));
const width = 390, height = 780;
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// The board of the simulation benchmark (bench/BoardBench.cpp): 36 tiles of weight 1 and 25
// enemies, bunnies and Zoes, on tiles 6 to 33.
function benchLevel() {
  const enemies = Array.from({ length: 25 }, (_, i) => (i % 3 === 0 ? "Z-" : "B-") + (6 + (i % 28))).join(",");
  const tiles = ["S-V-0", ...Array(34).fill("V-1"), "D-V-1"].join(",");
  return JSON.stringify({ level: 1, dimensione: 36, piastrelle: tiles, bonusDifficolta: 900, nemici: enemies, extra: "", timeToMove: 0, powerUP: "" });
}

async function sizes() {
  const out = { files: {}, raw: 0, gzip: 0, brotli: 0 };
  for (const name of ["index.html", "passo.js", "passo.wasm", "passo.data"]) {
    const bytes = await readFile(join(pageDir, name));
    const g = gzipSync(bytes, { level: 9 }).length;
    const b = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    out.files[name] = { raw: bytes.length, gzip: g, brotli: b };
    out.raw += bytes.length;
    out.gzip += g;
    out.brotli += b;
  }
  return out;
}

const median = (v) => {
  const s = [...v].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : 0;
};

async function browserFigures(origin) {
  const browser = await launchChromium();
  try {
    const firstFrames = [];
    for (let i = 0; i < 3; ++i) {
      const context = await browser.newContext({ viewport: { width, height }, isMobile: true, hasTouch: true });
      const page = await context.newPage();
      await page.goto(`${origin}/`);
      await page.waitForFunction(() => window.passoTimes && window.passoTimes.firstFrame !== null, null, { timeout: 60000 });
      firstFrames.push(await page.evaluate(() => window.passoTimes.firstFrame));
      await context.close();
    }
    const context = await browser.newContext({ viewport: { width, height }, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    await page.goto(`${origin}/?scene=1&level=1&levels=/bench-levels.txt`);
    await page.waitForFunction(() => window.passoTimes && window.passoTimes.firstFrame !== null, null, { timeout: 60000 });
    // The enemies drop at 1.5 s and the match starts at 3.5 s of game time.
    await page.waitForFunction(() => window.passo.probe([]).time > 4, null, { timeout: 60000, polling: 200 });
    const renderer = await page.evaluate(() => {
      const gl = document.createElement("canvas").getContext("webgl2");
      const info = gl && gl.getExtension("WEBGL_debug_renderer_info");
      return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : "unknown";
    });
    await page.evaluate(() => window.passo.frameStats(true));
    await sleep(seconds * 1000);
    const stats = await page.evaluate(() => window.passo.frameStats(true));
    const probe = await page.evaluate(() => window.passo.probe([]));
    return { firstFrameMs: { runs: firstFrames, median: median(firstFrames) }, board: { ...stats, scene: probe.scene, renderer } };
  } finally {
    await browser.close();
  }
}

async function desktopFigures(levelsFile) {
  const run = spawnSync("xvfb-run", ["-a", "-s", "-screen 0 1280x1024x24", desktop, "--levels", levelsFile, "--scene", "1", "--level", "1",
    "--size", `${width}x${height}`, "--frame-stats", "--max-seconds", String(seconds + 4), "--no-sound", "--offline"],
  { encoding: "utf8", timeout: 180000 });
  const line = (run.stdout || "").split("\n").find((l) => l.startsWith("frames ")) || "";
  const m = /whole frame median ([\d.]+) ms/.exec(line);
  return { summary: line || (run.stderr || "").trim(), wholeFrameMedianMs: m ? Number(m[1]) : null };
}

async function main() {
  const level = benchLevel();
  const server = await serve(pageDir, { "/bench-levels.txt": level + "\n" });
  const origin = `http://127.0.0.1:${server.address().port}`;
  try {
    const report = { sizes: await sizes(), browser: await browserFigures(origin) };
    if (desktop) {
      const dir = await mkdtemp(join(tmpdir(), "passo-measure-"));
      const file = join(dir, "levels.txt");
      await writeFile(file, level + "\n");
      report.desktop = await desktopFigures(file);
    }
    console.log(JSON.stringify(report, null, 2));
  } finally {
    server.close();
  }
}

main().catch((e) => {
  console.error(`measure: ${e.message}`);
  process.exit(1);
});
