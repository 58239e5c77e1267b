"""The page bridge against a hostile page script and hostile frames: odd command
names, built-ins replaced after the bridge loaded, keyless calls."""
import json
import time

from harness.builds import SERVICE_HOST
from harness.web import script_page

WRONG_KEY_LINE = "refused a page call with a wrong invocation key"


def refusal(key):
    return f"Command {key} not allowed by ACL"


def test_every_command_name_gets_exactly_one_answer(launch, service):
    # Each name is sent once; the page reports every settlement it sees, and
    # keeps waiting a little for a second one.
    service.route_dashboard(script_page("""
      const names = ["\\uD800", "", "a\\u0000b", "print_page\\u0000", "\\uDC00x\\uD800",
                     "\\uD83D\\uDE00", "plugin:app|version\\uDFFF", Symbol("s")];
      const seen = names.map(() => []);
      names.forEach((name, i) => {
        let promise;
        try {
          promise = vurnDesktop.invoke(name);
        } catch (e) {
          seen[i].push(["threw", String(e)]);
          return;
        }
        promise.then(v => seen[i].push(["ok", v]), e => seen[i].push(["err", e]));
      });
      setTimeout(() => report(seen), 1500);"""))
    launch()
    seen = service.wait_for_report()
    names = ["\ud800", "", "a\0b", "print_page\0", "\udc00x\ud800", "\U0001F600",
             "plugin:app|version\udfff", "Symbol(s)"]
    assert seen == [[["err", refusal(name)]] for name in names]


# Replaces built-ins with spies that pass everything through to the original
# and look at every `this`, argument and result going by for what only the
# bridge may hold: its node (any node not in the document), the key or an
# upload id (32 hex digits), a call or answer in transit. Whatever node a spy
# catches is used to forge answers to every call.
TAMPER = r"""
const original = {Node, Text, Promise, Map, WeakMap, Number, String, Uint8Array,
                  defineProperty: Object.defineProperty, getOwn: Object.getOwnPropertyDescriptor,
                  hasOwn: Object.hasOwn,
                  call: Function.prototype.call, test: RegExp.prototype.test,
                  connected: Object.getOwnPropertyDescriptor(Node.prototype, "isConnected").get,
                  setData: Object.getOwnPropertyDescriptor(CharacterData.prototype, "data").set,
                  dispatch: EventTarget.prototype.dispatchEvent, Event};
// Only Reflect, which no spy replaces, inside the spies and their helpers.
const call = (f, self, a) => Reflect.apply(f, self, a === undefined ? [] : [a]);
const leaks = [];
let inside = false;
let forged = false;
const HEX = /[0-9a-f]{32}/;
const TRANSIT = /vurn-ipc:|^\d+\n(200|400|422)\n|^(200|400|422)\n/;
function forge(node) {
  const target = node instanceof original.Text ? node.parentNode : node;
  const box = node instanceof original.Text ? node : target && target.firstChild;
  if (!box || forged) return;
  forged = true;
  for (let id = 1; id < 300; id++) {
    call(original.setData, box, id + "\n200\n\"forged\"");
    call(original.dispatch, target, new original.Event("vurn-bridge-answer"));
  }
}
function look(where, value) {
  if (inside) return;
  inside = true;
  try {
    let what = null;
    if (value instanceof original.Node && !call(original.connected, value)) {
      what = "node " + value.nodeName;
      forge(value);
    } else if (typeof value === "string" && (call(original.test, HEX, value) ||
                                             call(original.test, TRANSIT, value))) {
      what = "text " + value.slice(0, 60);
    } else if (value && typeof value === "object" && original.hasOwn(value, "status") &&
               original.hasOwn(value, "text")) {
      what = "answer object";
    }
    if (what) leaks.push(where + ": " + what);
  } catch (e) {
  } finally {
    inside = false;
  }
}
function spy(owner, name, label) {
  const d = original.getOwn(owner, name);
  if (!d) return;
  const wrap = (f) => function () {
    look(label + " this", this);
    for (let i = 0; i < arguments.length; i++) look(label + " argument", arguments[i]);
    const result = new.target ? Reflect.construct(f, arguments, new.target)
                              : Reflect.apply(f, this, arguments);
    look(label + " result", result);
    return result;
  };
  try {
    if (typeof d.value === "function") {
      const wrapped = wrap(d.value);
      Reflect.defineProperty(wrapped, "prototype", {value: d.value.prototype});
      Reflect.defineProperty(owner, name, {value: wrapped, writable: d.writable,
                                           enumerable: d.enumerable, configurable: d.configurable});
    } else if (!("value" in d)) {
      Reflect.defineProperty(owner, name, {get: d.get && wrap(d.get), set: d.set && wrap(d.set),
                                           enumerable: d.enumerable, configurable: d.configurable});
    }
  } catch (e) {
  }
}
const TypedArray = Object.getPrototypeOf(Uint8Array.prototype);
const targets = [
  [Function.prototype, ["call", "apply", "bind", Symbol.hasInstance]],
  [Object, ["fromEntries", "getPrototypeOf", "defineProperty", "freeze"]],
  [Array, ["from", "isArray"]], [ArrayBuffer, ["isView"]], [Uint8Array, ["from"]],
  [Array.prototype, ["push", "shift", "pop", "slice", "splice", "indexOf", "join", "map",
                     "forEach", "concat", Symbol.iterator]],
  [String.prototype, ["slice", "substring", "indexOf", "charCodeAt", "replace", "replaceAll",
                      "split", "isWellFormed", "toString", "concat", Symbol.iterator]],
  [Number.prototype, ["toString"]], [JSON, ["parse", "stringify"]], [Math, ["min", "max"]],
  [Promise.prototype, ["then", "catch", "finally"]], [Promise, ["resolve", "all"]],
  [Map.prototype, ["get", "set", "delete", "has", "forEach", "size", Symbol.iterator]],
  [WeakMap.prototype, ["get", "set"]],
  [TypedArray, ["subarray", "set", "buffer", "byteOffset", "byteLength", "length",
                Symbol.iterator, Symbol.toStringTag]],
  [ArrayBuffer.prototype, ["byteLength", "slice"]],
  [EventTarget.prototype, ["dispatchEvent", "addEventListener", "removeEventListener"]],
  [Node.prototype, ["appendChild", "firstChild", "parentNode"]], [Element.prototype, ["remove"]],
  [CharacterData.prototype, ["data"]], [RegExp.prototype, ["exec", "test", Symbol.replace]],
  [TextDecoder.prototype, ["decode"]], [console, ["warn"]],
  [window, ["encodeURIComponent", "String", "Number", "Promise", "Map", "WeakMap", "Uint8Array"]],
];
for (let t = 0; t < targets.length; t++)
  for (let n = 0; n < targets[t][1].length; n++)
    spy(targets[t][0], targets[t][1][n], String(targets[t][1][n]));
// Getters no ordinary object has: anything the bridge resolves or reads
// through them shows here.
for (const name of ["then", "status", "text", "0", "1", "resolve", "constructor"]) {
  const d = original.getOwn(Object.prototype, name);
  Reflect.defineProperty(Object.prototype, name, {
    configurable: true,
    get() { look("Object.prototype." + name + " this", this); return d ? d.value : undefined; },
    set(v) {
      look("Object.prototype." + name + " set", v);
      Reflect.defineProperty(this, name, {value: v, writable: true, enumerable: true,
                                          configurable: true});
    },
  });
}
"""


def test_a_page_that_replaces_built_ins_learns_and_forges_nothing(launch, service):
    # Calls of every kind, small and large, text and bytes, answered and
    # refused, after the tampering; the bridge still answers each, with its
    # own answer.
    service.route_dashboard(script_page(TAMPER + r"""
      const big = "y".repeat((1 << 20) + 5);
      const calls = [
        ["plugin:app|version", undefined],
        ["plugin:app|version", {map: new Map([["a", 1]]), bytes: new Uint8Array([1, 2]),
                                buffer: new ArrayBuffer(2), nested: {big}}],
        ["plugin:app|version", new Uint8Array((1 << 20) + 7)],
        ["plugin:app|version", [1, 2, 3]],
        ["plugin:process|exit", {code: 1}],
        ["save_file", {defaultName: 5, extension: "", dataBase64: big}],
      ];
      const results = calls.map(() => null);
      let left = calls.length;
      calls.forEach(([command, args], i) => {
        vurnDesktop.invoke(command, args).then(
            (value) => { results[i] = ["ok", value]; if (!--left) done(); },
            (error) => { results[i] = ["err", String(error)]; if (!--left) done(); });
      });
      function done() {
        const found = leaks.slice();
        report({results, leaks: found});
      }"""))
    launch()
    outcome = service.wait_for_report(timeout=60)
    assert outcome["leaks"] == []
    assert outcome["results"] == [
        ["ok", "0.2.6"], ["ok", "0.2.6"], ["ok", "0.2.6"], ["ok", "0.2.6"],
        ["err", refusal("plugin:process|exit")],
        ["err", "invalid args `defaultName` for command `save_file`: invalid type: "
                "integer `5`, expected a string"],
    ]


def test_a_page_script_cannot_pass_off_channel_messages(launch, service):
    # Only the native side, which knows the run's key, delivers channel
    # messages; a script that calls the delivery itself is ignored.
    service.route_dashboard(script_page(TAMPER + r"""
      const got = [];
      const channel = new vurnDesktop.Channel((m) => got.push(m));
      const id = channel.toJSON().split(":")[1] | 0;
      vurnDesktop.__deliver(id, 0, "forged");
      vurnDesktop.__deliver("0123456789abcdef0123456789abcdef", id, 0, "forged");
      vurnDesktop.__deliver(undefined, id, 0, "forged");
      setTimeout(() => report({got, leaks}), 200);"""))
    launch()
    assert service.wait_for_report() == {"got": [], "leaks": []}


# A frame of the dashboard's origin has no bridge script and no way to the
# native side; it offers a node of its own, as the bridge would to a relay,
# and sends calls with a made-up key as fast as it can.
KEYLESS_FLOOD = """
  const port = document.createElement("span");
  const box = port.appendChild(document.createTextNode(""));
  document.documentElement.appendChild(port);
  port.dispatchEvent(new Event("vurn-bridge-connect", {bubbles: true}));
  port.remove();
  for (let i = 1; i <= 200; i++) {
    box.data = i + "\\nt\\nvurn-ipc://localhost/plugin%3Aapp%7Cversion?ok=1&err=2&kind=json&key=" +
               "0123456789abcdef0123456789abcdef\\n{}";
    port.dispatchEvent(new Event("vurn-bridge-call"));
    box.data = i + "\\nt\\nvurn-ipc://localhost/?upload=new&size=1&key=" +
               "0123456789abcdef0123456789abcdef\\nx";
    port.dispatchEvent(new Event("vurn-bridge-call"));
  }
  parent.postMessage("sent", "*");
"""


def test_a_frame_flooding_keyless_calls_reaches_nothing(launch, service):
    service.route("/frame", script_page(KEYLESS_FLOOD), host=SERVICE_HOST)
    service.route_dashboard(script_page("""
      addEventListener("message", (event) => {
        // The dashboard's own calls are answered as ever.
        vurnDesktop.invoke("plugin:app|version").then(
            (v) => setTimeout(() => report({frame: event.data, version: v}), 500));
      });
      document.body.innerHTML = '<iframe src="/frame"></iframe>';"""))
    program = launch()
    assert service.wait_for_report() == {"frame": "sent", "version": "0.2.6"}
    assert WRONG_KEY_LINE not in program.stderr
    assert program.running
