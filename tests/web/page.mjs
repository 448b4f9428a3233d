// What the browser scripts share: a static server of the page's folder, the game server serving
// it, and Debian's chromium headless with the software WebGL.

import { chromium } from "playwright-core";
import { createServer } from "node:http";
import { spawn } from "node:child_process";
import { readFile, rm } from "node:fs/promises";
import { extname, join, normalize, sep } from "node:path";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };

// A static server of the page's folder on a free loopback port; nothing outside the folder.
export function serve(root, extra = {}) {
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (extra[path] !== undefined) {
      res.writeHead(200, { "Content-Type": "text/plain; charset=utf-8", "Cache-Control": "no-store" }).end(extra[path]);
      return;
    }
    const file = normalize(join(root, path === "/" ? "index.html" : path));
    if (!file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      res.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream", "Cache-Control": "no-store" });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  return new Promise((ok) => server.listen(0, "127.0.0.1", () => ok(server)));
}

// The game server serving the page: its origin, its request lines, and how to stop it.
export async function startGameServer(program, root, data) {
  await rm(data, { recursive: true, force: true });
  const child = spawn(program, ["--data-dir", data, "--web", root], { stdio: ["ignore", "pipe", "pipe"] });
  const lines = [];
  child.stderr.on("data", (d) => lines.push(...d.toString().split("\n").filter(Boolean)));
  const origin = await new Promise((ok, no) => {
    let out = "";
    child.stdout.on("data", (d) => {
      out += d.toString();
      const m = /(https:\/\/[^/\s]+)\//.exec(out);
      if (m) ok(m[1]);
    });
    child.on("exit", (code) => no(new Error(`passo-server ended (${code}): ${lines.join(" / ")}`)));
  });
  return { origin, lines, close: () => child.kill("SIGTERM") };
}


export function launchChromium() {
  return chromium.launch({
    executablePath: process.env.PASSO_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    // Root in CI has no sandbox; the software WebGL is chromium's SwiftShader.
    // A container's small /dev/shm is not used for the renderer's memory.
    args: ["--no-sandbox", "--disable-dev-shm-usage", "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist"],
  });
}
