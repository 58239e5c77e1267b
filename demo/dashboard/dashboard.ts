// The sample dashboard: one button per behaviour of the desktop program,
// each answer shown beside its button. Written against
// types/vurn-desktop.d.ts; tsc makes dashboard.js, which the service serves.

const desktop = window.vurnDesktop;

function element<T extends HTMLElement>(id: string): T {
  const found = document.getElementById(id);
  if (!found) throw new Error("no element #" + id);
  return found as T;
}

element("bridge").textContent =
  "desktop bridge: " + (desktop ? "present" : "absent (opened in a browser?)");

type Outcome = { ok: boolean; value: unknown };

function text(value: unknown): string {
  return typeof value === "string" ? value : JSON.stringify(value === undefined ? null : value);
}

// Shows the answer beside the button and in the list, and tells the service,
// whose log is where the demo and the tests read it.
function show(id: string, command: string, outcome: Outcome, note = ""): void {
  const answer = element<HTMLOutputElement>(id + "-answer");
  answer.textContent = (outcome.ok ? "→ " : "✗ ") + text(outcome.value) + note;
  answer.className = outcome.ok ? "ok" : "error";
  const item = document.createElement("li");
  item.textContent = command + (outcome.ok ? " → " : " ✗ ") + JSON.stringify(outcome.value ?? null);
  if (!outcome.ok) item.className = "error";
  element("answers").appendChild(item);
  fetch("/dashboard/answers", {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ command, ok: outcome.ok, value: outcome.value ?? null }),
  }).catch(() => {});
}

async function settle<T>(call: () => Promise<T>): Promise<Outcome> {
  try {
    return { ok: true, value: await call() };
  } catch (error) {
    return { ok: false, value: error };
  }
}

function onClick(id: string, action: () => void): void {
  element(id).addEventListener("click", action);
}

// A command call behind a button.
function button<C extends VurnDesktop.DashboardCommand | "plugin:dialog|message">(
  id: string,
  command: C,
  args: () => VurnDesktop.Commands[C]["args"],
): void {
  onClick(id, async () => {
    if (!desktop) return show(id, command, { ok: false, value: "no desktop bridge" });
    // One overload per command: the arguments and the answer are checked.
    const invoke = desktop.invoke as (c: C, a: VurnDesktop.Commands[C]["args"]) => Promise<unknown>;
    show(id, command, await settle(() => invoke(command, args())));
  });
}

const report = "Vurn sample report\nCreated " + new Date().toISOString() + "\n";

button("version", "plugin:app|version", () => ({}));
button("print", "print_page", () => ({}));
button("save", "save_file", () => ({ defaultName: "report", extension: "txt", dataBase64: btoa(report) }));
button("open", "plugin:opener|open_url", () => ({ url: "https://example.com/" }));
// Open to the program's own pages only: "Command plugin:dialog|message not allowed by ACL".
button("refused", "plugin:dialog|message", () => ({ message: "Hello from the dashboard" }));
// A space is no base64 symbol: "Invalid symbol 32, offset 3.", and no dialog.
button("bad-base64", "save_file", () => ({ defaultName: "bad", extension: "txt", dataBase64: "not base64" }));

// alert() asks for a native message box, which the dashboard is refused:
// it returns at once and nothing shows.
onClick("alert", () => {
  const started = performance.now();
  const value: unknown = window.alert("Hello");
  const after = Math.round(performance.now() - started);
  show("alert", "alert", { ok: true, value: value ?? null }, ` at once (${after} ms), no dialog`);
});

// confirm() answers a promise of plugin:dialog|confirm, which no page may call.
onClick("confirm", async () => {
  const value: unknown = window.confirm("Delete it?");
  show("confirm", "confirm", await settle(() => Promise.resolve(value)));
});

// A plain link to another host: the program refuses the navigation and hands
// the address to the browser, so this page is still here to say so.
onClick("elsewhere", () => {
  setTimeout(() => {
    const answer = element("elsewhere-answer");
    answer.textContent = "→ the window stayed here; example.com went to your browser";
    answer.className = "ok";
  }, 1500);
});

// The help pages live on a subdomain of the service: the window goes there.
const helpUrl = "https://docs." + location.host + "/";
element<HTMLAnchorElement>("subdomain").href = helpUrl;
element("subdomain-answer").textContent = helpUrl + " opens in this window";

// The counter ticks every 50 ms; the longest gap between two ticks shows
// whether the page waited for anything.
let ticks = 0;
let lastTick = performance.now();
let longestGap = 0;
setInterval(() => {
  const now = performance.now();
  longestGap = Math.max(longestGap, now - lastTick);
  lastTick = now;
  element("counter").textContent = String(++ticks);
}, 50);

// About 100 MB of text lines. Base64 turns every 3 bytes into 4 symbols, so
// a block of a multiple of 3 bytes encodes on its own and the file's text is
// the encoded block repeated, joined into one flat string: the bridge then
// reads it in parts without first copying it whole.
const LINE = 64;
const BLOCK_LINES = 3 * 1024;
const BLOCKS = 533;

function largeFileBase64(): string {
  let block = "";
  for (let i = 0; i < BLOCK_LINES; i++) {
    const line = "Vurn large export, line " + String(i).padStart(5, "0") + " of every block ";
    block += line.padEnd(LINE - 1, ".") + "\n";
  }
  return new Array<string>(BLOCKS).fill(btoa(block)).join("");
}

onClick("large", async () => {
  const command = "save_file";
  if (!desktop) return show("large", command, { ok: false, value: "no desktop bridge" });
  const answer = element("large-answer");
  answer.className = "";
  answer.textContent = "making the file…";
  await new Promise((resolve) => setTimeout(resolve, 50));
  // Making a string this long is the page's own work: it is timed apart
  // from the save, for which the counter's longest pause is measured.
  const making = performance.now();
  const dataBase64 = largeFileBase64();
  const made = performance.now();
  lastTick = made;
  longestGap = 0;
  const outcome = await settle(() =>
    desktop.invoke(command, { defaultName: "large-export", extension: "txt", dataBase64 }));
  const seconds = ((performance.now() - made) / 1000).toFixed(1);
  const size = LINE * BLOCK_LINES * BLOCKS;
  show("large", command, outcome,
       ` · ${(size / 1e6).toFixed(1)} MB made in ${Math.round(made - making)} ms, saved in ${seconds} s` +
       ` with the dialog; the counter's longest pause meanwhile: ${Math.round(longestGap)} ms`);
});
