// Runs the bridge's start script in three frames made for it and prints, as JSON, what
// each frame got: the page origin's top frame, an inner frame of that origin, and the
// top frame of another origin. A frame that got the bridge also makes one call.
//
//   node start_script_frames.mjs SCRIPT_FILE PAGE_ORIGIN
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const [scriptFile, pageOrigin] = process.argv.slice(2);
const script = readFileSync(scriptFile, 'utf8');

async function runIn(origin, isTop) {
  const sent = [];
  const frame = {
    location: { origin },
    Headers,
    Response,
    fetch: async (url, init) => {
      sent.push({ url, key: init.headers['lindvor-invoke-key'] });
      return new Response('"pong"', { headers: { 'Content-Type': 'application/json' } });
    },
  };
  frame.window = frame;
  frame.top = isTop ? frame : {};
  vm.createContext(frame);
  vm.runInContext(script, frame);
  const report = { bridge: typeof frame.__lindvorBridge, setScript: frame.setScript ?? null };
  if (frame.__lindvorBridge) {
    report.answer = await frame.__lindvorBridge.invoke('fetch_ics', { url: 'x' });
    report.sent = sent;
  }
  return report;
}

console.log(JSON.stringify({
  top: await runIn(pageOrigin, true),
  inner: await runIn(pageOrigin, false),
  other: await runIn('https://evil.example', true),
}));
