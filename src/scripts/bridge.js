// The page bridge: window.vurnDesktop.invoke(command, args, options) and
// window.vurnDesktop.Channel. Added to every top-level document before the
// page's own scripts run. The invocation key, the node that carries calls and
// answers, and the table of calls waiting for their answer live only in this
// closure.
//
// The page's scripts may replace any built-in later (Function.prototype.call,
// Array.prototype.push, a getter on Object.prototype, window.Promise, ...).
// So everything this script uses once the page runs is captured now, as a
// plain function that looks nothing up when it is called; its own records are
// objects without a prototype; and it uses no language form that consults a
// prototype (spread, destructuring, for-of, async, promise chains, `instanceof`).
// What a page can still see is what it hands over and gets back: the
// arguments it passes (read as the language reads them: toJSON, getters,
// iterators) and, once a call's answer is handed to that call's promise, the
// answer.
(function () {
  "use strict";
  if (window.vurnDesktop) return;

  const KEY = "@INVOKE_KEY@";
  const ADDRESS = "vurn-ipc://localhost/";
  const SERIALIZE = "__VURN_TO_IPC__";
  const HEX = "0123456789ABCDEF";

  // uncurry(f)(self, a, b) is f.call(self, a, b), without looking `call` up.
  const bind = Function.prototype.bind;
  const call = Function.prototype.call;
  const uncurry = bind.call(bind, call);
  // callWith(f, self, a) is f.call(self, a).
  const callWith = uncurry(call);
  const protoOf = Object.getPrototypeOf;
  const ownGetter = function (object, name) {
    return uncurry(Object.getOwnPropertyDescriptor(object, name).get);
  };

  const dispatch = uncurry(EventTarget.prototype.dispatchEvent);
  const listen = uncurry(EventTarget.prototype.addEventListener);
  const unlisten = uncurry(EventTarget.prototype.removeEventListener);
  const append = uncurry(Node.prototype.appendChild);
  const detach = uncurry(Element.prototype.remove);
  const NewEvent = Event;
  const readText = ownGetter(CharacterData.prototype, "data");
  const writeText = uncurry(Object.getOwnPropertyDescriptor(CharacterData.prototype, "data").set);
  const slice = uncurry(String.prototype.slice);
  const indexOf = uncurry(String.prototype.indexOf);
  const charCodeAt = uncurry(String.prototype.charCodeAt);
  const isWellFormed = String.prototype.isWellFormed
    ? uncurry(String.prototype.isWellFormed)
    : null;
  const StringOf = String;
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const encode = encodeURIComponent;
  const warn = bind.call(console.warn, console);
  const freeze = Object.freeze;
  const defineProperty = Object.defineProperty;
  const PromiseOf = Promise;
  const isArray = Array.isArray;
  const arrayFrom = bind.call(Array.from, Array);
  const ObjectProto = Object.prototype;
  const ArrayProto = Array.prototype;
  const U8 = Uint8Array;
  const U16 = Uint16Array;
  const TypedArrayProto = protoOf(Uint8Array.prototype);
  const isView = ArrayBuffer.isView;
  const arrayBufferLength = ownGetter(ArrayBuffer.prototype, "byteLength");
  const typedArrayTag = ownGetter(TypedArrayProto, Symbol.toStringTag);
  const typedArrayBuffer = ownGetter(TypedArrayProto, "buffer");
  const typedArrayOffset = ownGetter(TypedArrayProto, "byteOffset");
  const typedArrayLength = ownGetter(TypedArrayProto, "byteLength");
  const typedArraySet = uncurry(TypedArrayProto.set);
  const dataViewBuffer = ownGetter(DataView.prototype, "buffer");
  const dataViewOffset = ownGetter(DataView.prototype, "byteOffset");
  const dataViewLength = ownGetter(DataView.prototype, "byteLength");
  const mapSize = ownGetter(Map.prototype, "size");
  const mapForEach = uncurry(Map.prototype.forEach);
  const WeakMapOf = WeakMap;
  const weakGet = uncurry(WeakMap.prototype.get);
  const weakSet = uncurry(WeakMap.prototype.set);
  // Bytes travel as text of one character per byte: each byte widened to a
  // UTF-16 unit of the same value and read as UTF-16 in this machine's order.
  const littleEndian = new U8(new U16([1]).buffer)[0] === 1;
  const decodeUnits = uncurry(TextDecoder.prototype.decode);
  const unitDecoder = new TextDecoder(littleEndian ? "utf-16le" : "utf-16be");
  const encodeInto = uncurry(TextEncoder.prototype.encodeInto);
  const utf8Encoder = new TextEncoder();

  // Records of this script: no prototype, so that no property a page adds to
  // Object.prototype is ever consulted on them.
  function record() {
    return { __proto__: null };
  }

  let nextId = 1;

  // Large arguments travel ahead of their call in parts of at most PART
  // units (UTF-16 code units or bytes), so that the native side takes them
  // in small steps.
  const PART = 1 << 20;
  // Through the native function a part costs the UI process's main thread
  // neither a conversion nor a copy, so parts there are larger: fewer round
  // trips, each still far shorter than a frame.
  const NATIVE_PART = 2 << 20;

  function wellFormed(text) {
    if (isWellFormed) return isWellFormed(text);
    for (let at = 0; at < text.length; at++) {
      const unit = charCodeAt(text, at);
      if (unit < 0xd800 || unit > 0xdfff) continue;
      const next = at + 1 < text.length ? charCodeAt(text, at + 1) : 0;
      if (unit > 0xdbff || next < 0xdc00 || next > 0xdfff) return false;
      at++;
    }
    return true;
  }

  // Where the engine allows it (WebKitGTK, through the program's web-process
  // extension), the top-level document has a native function of its own
  // that sends a call and hands its answer back: taken now and removed from
  // the window, before any script of the page runs, so that no page script
  // ever holds it.
  const NATIVE = "__vurnBridgeNative";
  const native = typeof window[NATIVE] === "function" ? window[NATIVE] : null;
  if (native) delete window[NATIVE];

  // Otherwise the way to the native side is a node only this script and the
  // transport's relay hold, with a text node that carries calls and answers
  // across. The relay takes the first node offered to it, so the offer is
  // made now, before any script of the page runs. No hyphen in its name: it
  // can never become a custom element of the page's.
  const port = native ? null : document.createElement("vurnbridge");
  const box = native ? null : document.createTextNode("");
  if (port) append(port, box);
  let connected = !!native;
  let nextMessage = 1;
  // Message id -> function (status, text) taking its answer.
  const waiting = record();
  // Calls made before the way is open wait here and go, in order, once it is.
  const held = record();
  let heldFirst = 0;
  let heldEnd = 0;
  if (port) listen(port, "vurn-bridge-ready", function () {
    connected = true;
    unlisten(window, "vurn-bridge-relay", connect, true);
    while (heldFirst < heldEnd) {
      const send = held[heldFirst];
      delete held[heldFirst++];
      send();
    }
  });
  // "ID\nSTATUS\nTEXT": goes to the message with that id, and to no other.
  if (port) listen(port, "vurn-bridge-answer", function () {
    const answer = readText(box);
    const first = indexOf(answer, "\n");
    const second = first < 0 ? -1 : indexOf(answer, "\n", first + 1);
    if (second < 0) return;
    const id = slice(answer, 0, first);
    const take = waiting[id];
    if (!take) {
      warn("[vurnDesktop] answer for an unknown call dropped", id);
      return;
    }
    delete waiting[id];
    take(+slice(answer, first + 1, second), slice(answer, second + 1));
  });

  const bubbling = { __proto__: null, bubbles: true };
  function connect() {
    const root = document.documentElement;
    if (connected || !root) return;
    append(root, port);
    dispatch(port, new NewEvent("vurn-bridge-connect", bubbling));
    detach(port);
  }
  // The engine runs this script and the relay in no fixed order, but both
  // before any script of the page: whichever comes second completes the
  // offer, and once it is taken nobody can ask again.
  if (port) {
    listen(window, "vurn-bridge-relay", connect, true);
    connect();
  }

  // A large text for the native function as its UTF-8 bytes, written into
  // one buffer kept for the purpose: the engine's encoder is about twice as
  // fast as the native side's conversion of the string, and the buffer is
  // not fresh memory each time. The view is only valid until the next
  // call: the native function copies the bytes before it returns.
  const ENCODE_FROM = 64 << 10;
  let utf8Buffer = null;
  function utf8Of(text) {
    const room = text.length * 3;
    if (utf8Buffer === null || typedArrayLength(utf8Buffer) < room) utf8Buffer = new U8(room);
    const written = encodeInto(utf8Encoder, text, utf8Buffer).written;
    return new U8(typedArrayBuffer(utf8Buffer), 0, written);
  }

  // The bytes of a view as text of one character per byte.
  function byteText(bytes) {
    const units = new U16(typedArrayLength(bytes));
    typedArraySet(units, bytes);
    return decodeUnits(unitDecoder, units);
  }

  // A call is "ID\nFORM\nADDRESS\nBODY", FORM "t" for a text body and "b"
  // for bytes. `take(status, text)` receives the answer; without an answer it
  // is never called.
  function post(query, body, take) {
    if (native) {
      const text = typeof body === "string";
      const payload = text ? body : byteText(body);
      // The head and the body apart, a large body as its UTF-8 bytes. The
      // answer: "STATUS\nTEXT".
      native((text ? "t\n" : "b\n") + ADDRESS + query + "\n",
             payload.length >= ENCODE_FROM ? utf8Of(payload) : payload,
             function (answer) {
               const end = indexOf(answer, "\n");
               if (end >= 0) take(+slice(answer, 0, end), slice(answer, end + 1));
             });
      return;
    }
    function send() {
      const id = nextMessage++;
      waiting[id] = take;
      const text = typeof body === "string";
      writeText(box, id + (text ? "\nt\n" : "\nb\n") + ADDRESS + query + "\n" +
                     (text ? body : byteText(body)));
      dispatch(port, new NewEvent("vurn-bridge-call"));
    }
    if (connected) send();
    else held[heldEnd++] = send;
  }

  // The length of a string or a byte view, in units.
  function lengthOf(data) {
    return typeof data === "string" ? data.length : typedArrayLength(data);
  }

  function partOf(data, at, end) {
    if (typeof data === "string") return slice(data, at, end);
    return new U8(typedArrayBuffer(data), typedArrayOffset(data) + at, end - at);
  }

  // Sends a string or a byte view in parts for a call of `name` (encoded),
  // named on the first part so that the command can get ready meanwhile;
  // `done(id)` receives the upload's id, which the native side chose,
  // `failed(reason)` a refusal. Once the
  // first part has named the upload, through the native function up to
  // eight parts are on their way at once, so that this process encodes the
  // next while the UI process takes in the last. A part's answer crosses
  // both processes' main loops: with three on their way, this process spent
  // almost half its time waiting for one.
  function upload(name, data, done, failed) {
    const size = lengthOf(data);
    const part = native ? NATIVE_PART : PART;
    const ahead = native ? 8 : 1;
    let id = null;
    let sentTo = 0;
    let pending = 0;
    let over = false;
    function send(at) {
      let end = at + part < size ? at + part : size;
      // Each part is encoded alone: never between the halves of a pair.
      if (typeof data === "string" && end < size) {
        const unit = charCodeAt(data, end - 1);
        if (unit >= 0xd800 && unit <= 0xdbff) end++;
      }
      const query = id === null ? "?upload=new&size=" + size + "&for=" + name : "?upload=" + id;
      sentTo = end;
      pending++;
      post(query + "&key=" + KEY, partOf(data, at, end), function (status, text) {
        pending--;
        if (over) return;
        if (status !== 200) {
          over = true;
          return failed(text);
        }
        if (id === null) id = parse(text);
        more();
      });
    }
    function more() {
      while (sentTo < size && pending < ahead) send(sentTo);
      if (sentTo >= size && pending === 0) {
        over = true;
        done(id);
      }
    }
    send(0);
  }

  // A JSON pointer token.
  function token(key) {
    let escaped = "";
    for (let at = 0; at < key.length; at++) {
      const unit = charCodeAt(key, at);
      escaped += unit === 0x7e ? "~0" : unit === 0x2f ? "~1" : slice(key, at, at + 1);
    }
    return escaped;
  }

  // Whether a built-in getter accepts the value: a check of what the value
  // is that no prototype, Symbol.hasInstance or proxy of the page's can fool.
  function accepts(getter, value) {
    try {
      getter(value);
      return true;
    } catch (e) {
      return false;
    }
  }

  function isMap(value) {
    return accepts(mapSize, value);
  }

  function isArrayBuffer(value) {
    return accepts(arrayBufferLength, value);
  }

  // A plain array of the bytes, built without consulting Array.prototype.
  function numbers(bytes) {
    return arrayFrom({ __proto__: null, length: typedArrayLength(bytes) }, function (_, at) {
      return bytes[at];
    });
  }

  function fromEntries(map) {
    const object = {};
    mapForEach(map, function (value, key) {
      defineProperty(object, key, {
        __proto__: null, value, writable: true, enumerable: true, configurable: true,
      });
    });
    return object;
  }

  function replacer(key, value) {
    if (value === null || typeof value !== "object") return value;
    if (typeof value[SERIALIZE] === "function") return value[SERIALIZE]();
    const proto = protoOf(value);
    if (proto === ObjectProto || proto === ArrayProto || proto === null) return value;
    if (isMap(value)) return fromEntries(value);
    if (isArrayBuffer(value)) return numbers(new U8(value));
    if (typedArrayTag(value) === "Uint8Array") return numbers(value);
    return value;
  }

  // JSON text in which every large (well-formed) string is left empty and
  // listed apart as path and string.
  function stringifyApart(args, apart) {
    const paths = new WeakMapOf();
    let root = null;
    return stringify(args, function (key, value) {
      value = replacer(key, value);
      let path = "";
      if (root === null) root = this;
      else path = weakGet(paths, this) + "/" + token(key);
      if (typeof value === "string" && value.length > PART && wellFormed(value)) {
        const item = record();
        item.path = path;
        item.value = value;
        apart[apart.count++] = item;
        return "";
      }
      if (value !== null && typeof value === "object") weakSet(paths, value, path);
      return value;
    });
  }

  // An array's elements as bytes, as a byte array made from it keeps them.
  function copyBytes(array) {
    const length = array.length;
    const bytes = new U8(length);
    for (let at = 0; at < length; at++) bytes[at] = array[at];
    return bytes;
  }

  function bytesOf(view) {
    if (typedArrayTag(view) !== undefined)
      return new U8(typedArrayBuffer(view), typedArrayOffset(view), typedArrayLength(view));
    return new U8(dataViewBuffer(view), dataViewOffset(view), dataViewLength(view));
  }

  // Arrays, array buffers and typed arrays travel as raw bytes; everything
  // else as JSON text. Throws for arguments that cannot be encoded.
  function encodeArguments(args) {
    const encoded = record();
    encoded.apart = record();
    encoded.apart.count = 0;
    // Plain objects, the common case, without a brand check.
    const plain = args === undefined || args === null || typeof args !== "object" ||
                  protoOf(args) === ObjectProto;
    const bytes = plain ? null
      : isArrayBuffer(args) ? new U8(args)
      : isView(args) ? bytesOf(args)
      : isArray(args) ? copyBytes(args)
      : null;
    if (bytes) {
      encoded.kind = "bytes";
      encoded.body = bytes;
    } else {
      encoded.kind = "json";
      // A value JSON has no text for (a function, a symbol) travels as null;
      // no arguments at all, the most frequent call, as an empty object.
      const text = args === undefined ? "{}" : stringifyApart(args, encoded.apart);
      encoded.body = text === undefined ? "null" : text;
    }
    return encoded;
  }

  function escapeByte(byte) {
    return "%" + slice(HEX, byte >> 4, (byte >> 4) + 1) + slice(HEX, byte & 15, (byte & 15) + 1);
  }

  // The command name for the address: a lone surrogate, which
  // encodeURIComponent refuses, as the three bytes of its WTF-8 form, so
  // that every name reaches the native side and a refusal can repeat it.
  function encodeName(name) {
    if (wellFormed(name)) return encode(name);
    let text = "";
    for (let at = 0; at < name.length; at++) {
      const unit = charCodeAt(name, at);
      const next = at + 1 < name.length ? charCodeAt(name, at + 1) : 0;
      if (unit >= 0xd800 && unit <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
        text += encode(slice(name, at, at + 2));
        at++;
      } else if (unit >= 0xd800 && unit <= 0xdfff) {
        text += "%ED" + escapeByte(0xa0 | (unit >> 6 & 0x1f)) + escapeByte(0x80 | (unit & 0x3f));
      } else {
        text += encode(slice(name, at, at + 1));
      }
    }
    return text;
  }

  // Uploads what travels apart, one after the other, then sends the call;
  // `take(status, text)` receives its answer.
  function transfer(name, encoded, take) {
    let query = "&kind=" + encoded.kind;
    let blobs = "";
    let index = 0;
    function next() {
      if (index < encoded.apart.count) {
        const item = encoded.apart[index++];
        return upload(name, item.value, function (id) {
          blobs += (blobs ? "," : "") + "[" + stringify(id) + "," + stringify(item.path) + "]";
          next();
        }, refused);
      }
      if (blobs) query += "&blobs=" + encode("[" + blobs + "]");
      if (lengthOf(encoded.body) > PART) {
        return upload(name, encoded.body, function (id) {
          query += "&body=" + encode(id);
          encoded.body = "";
          send();
        }, refused);
      }
      send();
    }
    function send() {
      const ok = nextId++;
      const err = nextId++;
      post(name + "?ok=" + ok + "&err=" + err + query + "&key=" + KEY, encoded.body, take);
    }
    function refused(reason) {
      take(422, reason);
    }
    next();
  }

  function invoke(command, args, options) {
    void options; // extra request headers: no command of this program reads them
    return new PromiseOf(function (resolve, reject) {
      const name = encodeName(typeof command === "string" ? command : StringOf(command));
      const encoded = encodeArguments(args);
      // Exactly one answer: the value (200), the error value (400), or the
      // refusal's reason (422).
      transfer(name, encoded, function (status, text) {
        if (status !== 200 && status !== 400) return reject(text);
        let value;
        try {
          value = parse(text);
        } catch (e) {
          return reject(text);
        }
        if (status === 200) resolve(value);
        else reject(value);
      });
    });
  }

  const channels = record();

  // A channel's id is its own: defined, never assigned, so that no setter or
  // getter a page puts on Object.prototype can move it onto another channel.
  class Channel {
    #id;
    constructor(onmessage) {
      const id = nextId++;
      this.#id = id;
      defineProperty(this, "id", { __proto__: null, value: id, enumerable: true });
      defineProperty(this, "onmessage", {
        __proto__: null,
        value: typeof onmessage === "function" ? onmessage : function () {},
        writable: true,
        enumerable: true,
      });
      const state = record();
      state.channel = this;
      state.next = 0;
      state.early = record();
      channels[id] = state;
    }
    [SERIALIZE]() {
      return "__CHANNEL__:" + this.#id;
    }
    toJSON() {
      return this[SERIALIZE]();
    }
  }

  // Called by the native side with the run's key and each message, numbered
  // from 0; delivers them to the callback in order. Without the key, a page
  // script could pass off messages of its own.
  function deliver(key, id, index, message) {
    if (key !== KEY) return;
    const state = channels[id];
    if (!state) return;
    state.early[index] = message;
    while (state.next in state.early) {
      const next = state.early[state.next];
      delete state.early[state.next++];
      try {
        callWith(state.channel.onmessage, state.channel, next);
      } catch (e) {
        warn("[vurnDesktop] channel callback failed", e);
      }
    }
  }

  defineProperty(window, "vurnDesktop", {
    value: freeze({ invoke, Channel, __deliver: deliver }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
