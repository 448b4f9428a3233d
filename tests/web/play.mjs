// The browser build played as a phone's player would: Debian's chromium, headless, opens the page
// served on loopback, and the test plays level 1 from the start scene with touch events the
// browser delivers as touchstart / touchmove / touchend (through the DevTools protocol, as a
// touch screen sends them). It checks that the win panel lights three stars, reloads the page and
// checks that the level selection still shows them (the browser's storage kept the progress),
// and saves a screenshot of the win. On the way it hides the page for a moment: the game stands
// still while hidden.
//
//   node tests/web/play.mjs [--page DIR] [--out DIR] [--server PASSO_SERVER]
//
// --server serves the page from the game server itself (passo-server --web, over HTTPS on
// loopback, with a data folder of its own under --out) instead of a plain static server, and
// checks that the page registered the installation there: a request the server verified,
// signed in the page and sent through the browser's fetch.
// --measure also prints the page's figures: time from navigation to the first frame, and the
// frame time of the biggest board in chromium's software WebGL.

import { mkdir, writeFile } from "node:fs/promises";
import { join, resolve } from "node:path";
import { launchChromium, serve, startGameServer } from "./page.mjs";
import { fileURLToPath } from "node:url";

const here = fileURLToPath(new URL(".", import.meta.url));
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const pageDir = resolve(option("--page", join(here, "../../build/web")));
const outDir = resolve(option("--out", join(here, "../../build/web-test")));
const serverProgram = option("--server", null);

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

function fail(message) {
  throw new Error(message);
}

// Waits until `check` gives something other than null/false, polling; fails with `what`.
async function until(what, seconds, check) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await check();
    if (v) return v;
    if (Date.now() > end) fail(`timed out after ${seconds} s: ${what}`);
    await sleep(100);
  }
}

const lit = (o) => o && o.shown && o.color && o.color[0] > 0.9 && o.color[1] > 0.9 && o.color[2] > 0.9;
const dark = (o) => o && o.shown && o.color && o.color[0] < 0.1 && o.color[1] < 0.1 && o.color[2] < 0.1;

async function main() {
  await mkdir(outDir, { recursive: true });
  const server = serverProgram ? await startGameServer(serverProgram, pageDir, join(outDir, "server-data")) : await serve(pageDir);
  const origin = serverProgram ? server.origin : `http://127.0.0.1:${server.address().port}`;
  const browser = await launchChromium();
  const logs = [];
  try {
    // A phone in portrait.
    const context = await browser.newContext({ viewport: { width: 390, height: 780 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true,
      // The game server's certificate is its own, made in its data folder.
      ignoreHTTPSErrors: Boolean(serverProgram) });
    const page = await context.newPage();
    page.on("console", (m) => logs.push(`[${m.type()}] ${m.text()}`));
    page.on("pageerror", (e) => logs.push(`[pageerror] ${e.stack || e.message}`));
    const cdp = await context.newCDPSession(page);

    const open = async () => {
      await until("the first frame on the canvas", 60, () =>
        page.evaluate(() => window.passoTimes && window.passoTimes.firstFrame !== null && window.passoTimes.firstFrame));
      return page.evaluate(() => window.passoTimes.firstFrame);
    };
    const probe = (names) => page.evaluate((n) => window.passo.probe(n), names);

    const touch = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    const tap = async (o) => {
      await touch("touchStart", [{ x: o.x, y: o.y, id: 1 }]);
      await sleep(60);
      await touch("touchEnd", []);
    };
    // A finger's swipe from the middle of the board: down, a few moves, up.
    const swipe = async (direction) => {
      const box = await page.evaluate(() => {
        const r = document.getElementById("canvas").getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      const d = { up: [0, -1], down: [0, 1], left: [-1, 0], right: [1, 0] }[direction];
      if (!d) fail(`unknown swipe ${direction}`);
      await touch("touchStart", [{ x: box.x, y: box.y, id: 2 }]);
      for (let step = 1; step <= 4; ++step) {
        await sleep(30);
        await touch("touchMove", [{ x: box.x + d[0] * 40 * step, y: box.y + d[1] * 40 * step, id: 2 }]);
      }
      await sleep(30);
      await touch("touchEnd", []);
    };

    const started = Date.now();
    await page.goto(`${origin}/`);
    const firstFrameMs = await open();
    const tutorial = Array.from({ length: 9 }, (_, i) => `btnContinueTutorial${i + 1}`);
    const stars = ["imgStar0", "imgStar1", "imgStar2"];
    const selection = ["btnStartGame", "btnIndietro", "lblLevelSelect", ...stars];

    if (serverProgram) {
      // The start scene registers a new installation: signed in the page, verified by the server.
      await until("the installation registered with the game server", 30, () =>
        server.lines.some((l) => /^POST \/passo\/setuser\.php installation=\d+ 200 /.test(l)));
    }

    // A fresh storage: level 1 has no star yet.
    const fresh = await until("the level selection", 30, async () => {
      const s = await probe(selection);
      return s.scene === "StartMenuScene" && s.objects.btnStartGame.ready && s.objects.lblLevelSelect.text === "1" && s;
    });
    if (!stars.every((n) => dark(fresh.objects[n]))) fail(`a fresh page shows stars: ${JSON.stringify(fresh.objects)}`);

    // A hidden page stands still: its game time does not move until the page is shown again.
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, "hidden", { configurable: true, get: () => h });
      Object.defineProperty(document, "visibilityState", { configurable: true, get: () => (h ? "hidden" : "visible") });
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await setHidden(true);
    const hiddenAt = (await probe([])).time;
    await sleep(1500);
    const stillAt = (await probe([])).time;
    await setHidden(false);
    if (stillAt !== hiddenAt) fail(`the game ran while the page was hidden: ${hiddenAt} s, then ${stillAt} s`);
    await until("the game time moving again once shown", 10, async () => (await probe([])).time > stillAt + 0.2);

    // Start level 1, through the tutorial, and walk the cheapest way with swipes.
    let swipes = 0;
    const won = await until("three stars on the win panel", 150, async () => {
      const s = await probe([...selection, ...tutorial, "WinPanel"]);
      if (s.scene === "StartMenuScene") {
        const page1 = tutorial.map((n) => s.objects[n]).find((o) => o.shown && o.ready);
        if (page1) await tap(page1);
        else if (s.objects.btnStartGame.ready) await tap(s.objects.btnStartGame);
        await sleep(300);
        return null;
      }
      if (s.scene !== "p1") return null;
      if (s.objects.WinPanel.shown && stars.every((n) => lit(s.objects[n]))) return s;
      if (s.canMove && s.next) {
        if (swipes === 0) await page.screenshot({ path: join(outDir, "level1.png") });
        await swipe(s.next);
        ++swipes;
        // The character walks for a moment before it takes the next swipe; a swipe the game did
        // not take leaves it ready, and the next round swipes again.
        for (let i = 0; i < 30; ++i) {
          const now = await probe([]);
          if (!now.canMove || now.matchOver) break;
          await sleep(100);
        }
      }
      return null;
    });
    if (swipes === 0) fail("the level was won without a swipe");
    // The taps started the sound (Web Audio waits for a gesture the browser counts).
    const sound = await page.evaluate(() => (typeof AL === "object" && AL.currentCtx ? AL.currentCtx.audioCtx.state : "none"));
    if (sound !== "running") fail(`the sound is ${sound} after the player's taps`);
    await sleep(700);  // the stars' animation settles
    await page.screenshot({ path: join(outDir, "win.png") });

    // Reload: the progress is in the browser's storage.
    await page.reload();
    const secondFirstFrameMs = await open();
    const again = await until("level 1 in the level selection after the reload", 30, async () => {
      const s = await probe(selection);
      if (s.scene !== "StartMenuScene" || !s.objects.btnStartGame.shown) return null;
      if (s.objects.lblLevelSelect.text === "1") return s;
      if (s.objects.btnIndietro.ready) await tap(s.objects.btnIndietro);
      await sleep(300);
      return null;
    });
    await sleep(700);
    const after = await probe(selection);
    if (!stars.every((n) => lit(after.objects[n]))) fail(`after the reload level 1 shows ${JSON.stringify(after.objects)}`);
    await page.screenshot({ path: join(outDir, "after-reload.png") });

    const report = { swipes, firstFrameMs, secondFirstFrameMs, seconds: (Date.now() - started) / 1000, levelAfterReload: again.objects.lblLevelSelect.text };
    await writeFile(join(outDir, "report.json"), JSON.stringify(report, null, 2));
    if (serverProgram && process.env.PASSO_WEB_TEST_VERBOSE) console.log(server.lines.join("\n"));
    console.log(`web test: won level 1 with ${swipes} swipes, three stars kept after the reload (${report.seconds.toFixed(1)} s)`);
  } catch (e) {
    console.error(logs.slice(-40).join("\n"));
    throw e;
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(`web test FAILED: ${e.message}`);
  process.exit(1);
});
