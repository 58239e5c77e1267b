// The page bridge: window.vurnDesktop.invoke(command, args, options) and
// window.vurnDesktop.Channel. Added to every top-level document before the
// page's own scripts run. The invocation key lives only in this closure.
(function () {
  "use strict";
  if (window.vurnDesktop) return;

  const KEY = "@INVOKE_KEY@";
  const ENDPOINT = "vurn-ipc://localhost/";
  const SERIALIZE = "__VURN_TO_IPC__";

  // Captured now, before the page can replace them.
  const send = window.fetch.bind(window);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const warn = console.warn.bind(console);
  const ObjectFromEntries = Object.fromEntries;

  let nextId = 1;
  const pending = new Map();

  function settle(id, ok, value) {
    const call = pending.get(id);
    if (!call) {
      warn("[vurnDesktop] answer for an unknown call dropped", id);
      return;
    }
    pending.delete(id);
    pending.delete(call.other);
    ok ? call.resolve(value) : call.reject(value);
  }

  function replacer(key, value) {
    if (value && typeof value[SERIALIZE] === "function") return value[SERIALIZE]();
    if (value instanceof Map) return ObjectFromEntries(value);
    if (value instanceof ArrayBuffer) return Array.from(new Uint8Array(value));
    if (value instanceof Uint8Array) return Array.from(value);
    return value;
  }

  // Arrays, array buffers and typed arrays travel as raw bytes; everything
  // else as JSON text.
  function encodeArguments(args) {
    if (args instanceof ArrayBuffer) return ["bytes", new Uint8Array(args)];
    if (ArrayBuffer.isView(args))
      return ["bytes", new Uint8Array(args.buffer, args.byteOffset, args.byteLength)];
    if (Array.isArray(args)) return ["bytes", Uint8Array.from(args)];
    return ["json", stringify(args === undefined ? {} : args, replacer)];
  }

  function invoke(command, args, options) {
    void options; // extra request headers: no command of this program reads them
    return new Promise(function (resolve, reject) {
      const ok = nextId++;
      const err = nextId++;
      pending.set(ok, { resolve, reject, other: err });
      pending.set(err, { resolve, reject, other: ok });
      const [kind, body] = encodeArguments(args);
      const url = ENDPOINT + encode(String(command)) + "?ok=" + ok + "&err=" + err +
          "&kind=" + kind + "&key=" + KEY;
      send(url, { method: "POST", body, headers: { "Content-Type": "text/plain" } })
        .then(function (response) {
          return response.text().then(function (text) {
            if (response.status === 200) settle(ok, true, parse(text));
            else if (response.status === 400) settle(err, false, parse(text));
            else settle(err, false, text);
          });
        })
        .catch(function () {
          // No answer (a dropped call, or the page is going away): the call
          // stays pending, as the native side intends.
        });
    });
  }

  const channels = new Map();

  class Channel {
    constructor(onmessage) {
      this.id = nextId++;
      this.onmessage = typeof onmessage === "function" ? onmessage : function () {};
      this.next = 0;
      this.early = new Map();
      channels.set(this.id, this);
    }
    [SERIALIZE]() {
      return "__CHANNEL__:" + this.id;
    }
    toJSON() {
      return this[SERIALIZE]();
    }
  }

  // Called by the native side with each message, numbered from 0; delivers
  // them to the callback in order.
  function deliver(id, index, message) {
    const channel = channels.get(id);
    if (!channel) return;
    channel.early.set(index, message);
    while (channel.early.has(channel.next)) {
      const next = channel.early.get(channel.next);
      channel.early.delete(channel.next);
      channel.next++;
      try {
        channel.onmessage(next);
      } catch (e) {
        warn("[vurnDesktop] channel callback failed", e);
      }
    }
  }

  Object.defineProperty(window, "vurnDesktop", {
    value: Object.freeze({ invoke, Channel, __deliver: deliver }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
