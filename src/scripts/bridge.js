// The page bridge: window.vurnDesktop.invoke(command, args, options) and
// window.vurnDesktop.Channel. Added to every top-level document before the
// page's own scripts run. The invocation key lives only in this closure.
(function () {
  "use strict";
  if (window.vurnDesktop) return;

  const KEY = "@INVOKE_KEY@";
  const ADDRESS = "vurn-ipc://localhost/";
  const SERIALIZE = "__VURN_TO_IPC__";

  // Captured now, before the page can replace them.
  const dispatch = EventTarget.prototype.dispatchEvent;
  const append = Node.prototype.appendChild;
  const detach = Element.prototype.remove;
  const NewEvent = Event;
  const textData = Object.getOwnPropertyDescriptor(CharacterData.prototype, "data");
  const readText = textData.get;
  const writeText = textData.set;
  const fromCharCode = String.fromCharCode;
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

  // Large arguments travel ahead of their call in parts of at most PART
  // units (UTF-16 code units or bytes), so that the native side takes them
  // in small steps.
  const PART = 1 << 20;
  const isWellFormed = String.prototype.isWellFormed;
  const loneSurrogate = /\p{Surrogate}/u;

  function wellFormed(text) {
    return isWellFormed ? isWellFormed.call(text) : !loneSurrogate.test(text);
  }

  // The way to the native side: a node only this script and the transport's
  // relay hold, with a text node that carries calls and answers across. The
  // relay takes the first node offered to it, so the offer is made now,
  // before any script of the page runs.
  const port = document.createElement("vurn-bridge");
  const box = document.createTextNode("");
  append.call(port, box);
  let connected = false;
  let nextMessage = 1;
  const waiting = new Map();
  // Calls made before the way is open wait here and go, in order, once it is.
  const held = [];
  port.addEventListener("vurn-bridge-ready", function () {
    connected = true;
    while (held.length) held.shift()();
  });
  // "ID\nSTATUS\nTEXT"
  port.addEventListener("vurn-bridge-answer", function () {
    const answer = readText.call(box);
    const first = answer.indexOf("\n");
    const second = answer.indexOf("\n", first + 1);
    const id = Number(answer.slice(0, first));
    const resolve = waiting.get(id);
    if (first < 0 || second < 0 || !resolve) return;
    waiting.delete(id);
    resolve({ status: Number(answer.slice(first + 1, second)), text: answer.slice(second + 1) });
  });

  function connect() {
    const root = document.documentElement;
    if (connected || !root) return connected;
    append.call(root, port);
    dispatch.call(port, new NewEvent("vurn-bridge-connect", { bubbles: true }));
    detach.call(port);
    return connected;
  }
  // The engine runs this script and the relay in no fixed order, but both
  // before any script of the page: whichever comes second completes the
  // offer.
  addEventListener("vurn-bridge-relay", connect, true);
  connect();

  // Bytes travel as text of one character per byte.
  function byteText(bytes) {
    let text = "";
    for (let at = 0; at < bytes.length; at += 0x8000)
      text += fromCharCode.apply(null, bytes.subarray(at, at + 0x8000));
    return text;
  }

  // A call is "ID\nFORM\nADDRESS\nBODY", FORM "t" for a text body and "b"
  // for bytes. Resolves with the answer's status and text; without an
  // answer, never.
  function post(query, body) {
    return new Promise(function (resolve) {
      function send() {
        const id = nextMessage++;
        waiting.set(id, resolve);
        const text = typeof body === "string";
        writeText.call(box, id + (text ? "\nt\n" : "\nb\n") + ADDRESS + query + "\n" +
                            (text ? body : byteText(body)));
        dispatch.call(port, new NewEvent("vurn-bridge-call"));
      }
      if (connect()) send();
      else held.push(send);
    });
  }

  // Refusals carry their reason as text; anything else is no answer at all.
  function Refused(reason) {
    this.reason = reason;
  }

  // Sends a string or a byte array in parts; resolves with the upload's id.
  async function upload(data) {
    const id = nextId++;
    const text = typeof data === "string";
    for (let at = 0; at < data.length; ) {
      let end = Math.min(at + PART, data.length);
      // Each part is encoded alone: never between the halves of a pair.
      if (text && end < data.length) {
        const unit = data.charCodeAt(end - 1);
        if (unit >= 0xd800 && unit <= 0xdbff) end++;
      }
      const part = text ? data.slice(at, end) : data.subarray(at, end);
      const size = at === 0 ? "&size=" + data.length : "";
      const answer = await post("?upload=" + id + size + "&key=" + KEY, part);
      if (answer.status !== 200) throw new Refused(answer.text);
      at = end;
    }
    return id;
  }

  // JSON text in which every large (well-formed) string is left empty and
  // listed apart as [JSON pointer, string].
  function stringifyApart(args) {
    const apart = [];
    const paths = new WeakMap();
    let root = null;
    const text = stringify(args, function (key, value) {
      value = replacer(key, value);
      let path = "";
      if (root === null) root = this;
      else path = paths.get(this) + "/" + String(key).replace(/~/g, "~0").replace(/\//g, "~1");
      if (typeof value === "string" && value.length > PART && wellFormed(value)) {
        apart.push([path, value]);
        return "";
      }
      if (value !== null && typeof value === "object") paths.set(value, path);
      return value;
    });
    return [text, apart];
  }

  // Arrays, array buffers and typed arrays travel as raw bytes; everything
  // else as JSON text. Throws for arguments that cannot be encoded.
  function encodeArguments(args) {
    if (args instanceof ArrayBuffer) return { kind: "bytes", body: new Uint8Array(args), apart: [] };
    if (ArrayBuffer.isView(args))
      return {
        kind: "bytes",
        body: new Uint8Array(args.buffer, args.byteOffset, args.byteLength),
        apart: [],
      };
    if (Array.isArray(args)) return { kind: "bytes", body: Uint8Array.from(args), apart: [] };
    const [body, apart] = stringifyApart(args === undefined ? {} : args);
    return { kind: "json", body, apart };
  }

  // Uploads what travels apart; resolves with the call's query and body.
  async function transfer(encoded) {
    let query = "&kind=" + encoded.kind;
    const blobs = [];
    for (const [path, value] of encoded.apart) blobs.push([String(await upload(value)), path]);
    if (blobs.length) query += "&blobs=" + encode(stringify(blobs));
    let body = encoded.body;
    if (body.length > PART) {
      query += "&body=" + (await upload(body));
      body = "";
    }
    return [query, body];
  }

  function invoke(command, args, options) {
    void options; // extra request headers: no command of this program reads them
    return new Promise(function (resolve, reject) {
      const encoded = encodeArguments(args);
      const ok = nextId++;
      const err = nextId++;
      pending.set(ok, { resolve, reject, other: err });
      pending.set(err, { resolve, reject, other: ok });
      transfer(encoded)
        .then(function ([query, body]) {
          return post(encode(String(command)) + "?ok=" + ok + "&err=" + err + query +
                      "&key=" + KEY, body);
        })
        .then(function (answer) {
          if (answer.status === 200) settle(ok, true, parse(answer.text));
          else if (answer.status === 400) settle(err, false, parse(answer.text));
          else throw new Refused(answer.text);
        })
        .catch(function (failure) {
          if (failure instanceof Refused) return settle(err, false, failure.reason);
          // An answer that does not parse: the call stays pending, as with
          // no answer at all.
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
