// The bridge script, run in a realm of its own against a stand-in document and
// relay: what it sends for each kind of call, that each call gets its own
// answer, and that a page script that replaces built-ins after it loaded
// neither breaks it nor reaches its node, key or answers.
//   node --test tests/scripts/bridge.test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const KEY = 'f'.repeat(32);
const source = readFileSync(new URL('../../src/scripts/bridge.js', import.meta.url), 'utf8')
  .replace('@INVOKE_KEY@', KEY);

// A document of the least the bridge touches, written in the page's realm so
// that its prototypes are the page's to tamper with.
const standIn = `
  class EventTarget {
    constructor() { this.listeners = []; }
    addEventListener(type, listener) { this.listeners.push({ type, listener }); }
    removeEventListener(type, listener) {
      this.listeners = this.listeners.filter((l) => l.type !== type || l.listener !== listener);
    }
    dispatchEvent(event) {
      if (event.type === 'vurn-bridge-connect') relay.offer(this);
      for (const l of this.listeners.slice()) if (l.type === event.type) l.listener(event);
      return true;
    }
  }
  class Event {
    constructor(type, init) { this.type = type; this.bubbles = !!(init && init.bubbles); }
  }
  class Node extends EventTarget {
    constructor() { super(); this.kids = []; this.parent = null; }
    appendChild(child) { this.kids.push(child); child.parent = this; return child; }
  }
  class Element extends Node {
    remove() {
      if (this.parent) this.parent.kids = this.parent.kids.filter((k) => k !== this);
      this.parent = null;
    }
  }
  const text = Symbol('text');
  class CharacterData extends Node {
    get data() { return this[text]; }
    set data(value) { this[text] = value; }
  }
  class Text extends CharacterData {}
  const window = new EventTarget();
  const document = {
    documentElement: new Element(),
    createElement: () => new Element(),
    createTextNode: (text) => { const node = new Text(); node.data = text; return node; },
  };
  function addEventListener(type, listener) { window.addEventListener(type, listener); }
`;

// The relay and the native side in one: answers each call with
// `native(message, count)`'s reply, after a turn of the event loop or, for a
// [reply, ms] pair, after that many milliseconds; none for undefined.
// With `way` 'native' the engine's native function stands in instead: the
// window has it before the bridge runs, as the web-process extension gives it.
function load(native, way = 'relay') {
  const context = vm.createContext({ TextDecoder, TextEncoder, setTimeout, console });
  const sent = [];
  const offered = [];
  // The relay runs in a world of its own: nothing the page replaces reaches it.
  let data, dispatch;
  const send = (port, type) => Reflect.apply(dispatch, port, [new context.Event(type)]);
  context.relay = {
    offer(port) {
      offered.push(port);
      const box = port.kids[0];
      port.addEventListener('vurn-bridge-call', () => {
        const call = Reflect.apply(data.get, box, []);
        const end = call.indexOf('\n');
        const message = 'https://vurn.example' + call.slice(end);
        sent.push(message);
        let reply = native(message, sent.length);
        if (reply === undefined) return;
        if (typeof reply === 'string') reply = [reply, 0];
        setTimeout(() => {
          Reflect.apply(data.set, box, [call.slice(0, end) + '\n' + reply[0]]);
          send(port, 'vurn-bridge-answer');
        }, reply[1]);
      });
      setTimeout(() => send(port, 'vurn-bridge-ready'), 0);
    },
  };
  vm.runInContext(standIn + 'globalThis.window = window; globalThis.document = document;' +
                  'Object.assign(globalThis, {EventTarget, Event, Node, Element, CharacterData,' +
                  'Text, addEventListener});', context);
  data = Object.getOwnPropertyDescriptor(context.CharacterData.prototype, 'data');
  dispatch = context.EventTarget.prototype.dispatchEvent;
  if (way === 'native') {
    // Called with the page's realm's values; answers after a turn of the
    // event loop, or after [reply, ms]'s milliseconds; none for undefined.
    context.window.__vurnBridgeNative = (head, body, take) => {
      if (typeof body !== 'string') {
        // A large body comes as its UTF-8 bytes, which the extension reads
        // from the start of their buffer before it returns.
        assert.equal(body.byteOffset, 0);
        body = new TextDecoder('utf-8', { fatal: true }).decode(body);
      }
      const message = 'https://vurn.example\n' + head + body;
      sent.push(message);
      let reply = native(message, sent.length);
      if (reply === undefined) return;
      if (typeof reply === 'string') reply = [reply, 0];
      setTimeout(() => take(reply[0]), reply[1]);
    };
  }
  vm.runInContext(source, context);
  return { context, sent, offered, bridge: context.window.vurnDesktop };
}

// A value of the page's realm as one of this realm, for comparing.
const plain = (value) => JSON.parse(JSON.stringify(value));

// message -> { address, form, body, query }
function parts(message) {
  const [origin, form, address] = message.split('\n', 3);
  const body = message.slice(origin.length + form.length + address.length + 3);
  const url = new URL(address.replace('vurn-ipc:', 'http:'));
  return { path: url.pathname.slice(1), query: Object.fromEntries(url.searchParams), form, body };
}

// Answers like the native side for the few commands used here: uploads get
// ids, "echo" answers its JSON body, anything else is refused by name.
function fakeNative() {
  const uploads = {};
  let next = 0;
  return (message) => {
    const { path, query, body } = parts(message);
    if (query.key !== KEY) return undefined;
    if (query.upload === 'new') {
      const id = 'u' + ++next;
      uploads[id] = body;
      return '200\n' + JSON.stringify(id);
    }
    if (query.upload) {
      if (!(query.upload in uploads)) return '422\nunknown upload';
      uploads[query.upload] += body;
      return '200\nnull';
    }
    let name;
    try { name = decodeURIComponent(path); } catch { name = 'bytes:' + path; }
    if (name === 'echo') {
      const text = query.body ? uploads[query.body] : body;
      const blobs = query.blobs
        ? JSON.parse(query.blobs).map(([id, at]) => [at, uploads[id].length])
        : [];
      const head = text.slice(0, 40);
      return '200\n' + JSON.stringify({ kind: query.kind, length: text.length, head, blobs });
    }
    return '400\n' + JSON.stringify('Command ' + name + ' not allowed by ACL');
  };
}

for (const way of ['relay', 'native']) {
test(`${way}: every name reaches the native side; a lone surrogate as WTF-8 bytes`, async () => {
  const { bridge, sent } = load(fakeNative(), way);
  const names = ['\uD800', '', 'a\u0000b', '\uD83D\uDE00\uDC00'];
  const answers = await Promise.allSettled(names.map((name) => bridge.invoke(name)));
  assert.deepEqual(answers.map((a) => a.status), names.map(() => 'rejected'));
  assert.deepEqual(sent.map((m) => parts(m).path),
                   ['%ED%A0%80', '', 'a%00b', '%F0%9F%98%80%ED%B0%80']);
});

test(`${way}: arguments travel as JSON or bytes, large ones ahead of the call, under native ids`,
     async () => {
  const { bridge, sent } = load(fakeNative(), way);
  const big = 'y'.repeat((1 << 20) + 3);
  const small = '{"m":{"a/~":1},"b":[1,2],"c":[0,0],"n":null}';
  const args = { m: new Map([['a/~', 1]]), b: new Uint8Array([1, 2]), c: new ArrayBuffer(2),
                 n: null };
  assert.deepEqual(plain(await bridge.invoke('echo', args)),
                   { kind: 'json', length: small.length, head: small.slice(0, 40), blobs: [] });
  assert.deepEqual(plain(await bridge.invoke('echo', [1, 2, 300])),
                   { kind: 'bytes', length: 3, head: '\x01\x02\x2c', blobs: [] });
  const apart = '{"x":{"a/b":""}}';
  assert.deepEqual(plain(await bridge.invoke('echo', { x: { 'a/b': big } })),
                   { kind: 'json', length: apart.length, head: apart,
                     blobs: [['/x/a~1b', big.length]] });
  // Two parts and a bit; the native function takes larger parts.
  const bytes = new Uint8Array((way === 'native' ? 2 << 20 : 1 << 20) * 2 + 1).fill(255);
  const answer = await bridge.invoke('echo', bytes.buffer);
  assert.equal(answer.kind, 'bytes');
  assert.equal(answer.length, bytes.length);
  // Later parts name the id the native side gave the first.
  const ids = sent.map((m) => parts(m).query.upload).filter(Boolean);
  assert.deepEqual(ids, way === 'native' ? ['new', 'new', 'u2', 'u2']
                                         : ['new', 'u1', 'new', 'u2', 'u2']);
  // The first part says which command the upload is for; later ones do not.
  const uploadParts = sent.map((m) => parts(m).query).filter((q) => q.upload);
  assert.deepEqual(uploadParts.map((q) => q.for), ids.map((id) => id === 'new' ? 'echo' : undefined));
});

test(`${way}: each call gets its own answer, whatever order they come in`, async () => {
  // The first call is answered last.
  const { bridge } = load((message, count) => [
    '200\n' + JSON.stringify(parts(message).path), 40 - 10 * count], way);
  const names = ['a', 'b', 'c'];
  assert.deepEqual(plain(await Promise.all(names.map((name) => bridge.invoke(name)))), names);
});
}

test('channel messages come in order, to their own channel, and only with the run key', () => {
  const { bridge, context } = load(fakeNative());
  const got = [];
  const channel = new bridge.Channel((message) => got.push(message));
  const id = Number(channel.toJSON().split(':')[1]);
  // A script that would take over the channel with a getter of its own.
  const stolen = [];
  vm.runInContext(`Object.defineProperty(Object.prototype, 'id', {
    configurable: true, get() { return ${id}; }, set() {} });`, context);
  new bridge.Channel((message) => stolen.push(message));
  bridge.__deliver(KEY, id, 1, 'b');
  bridge.__deliver(id, 0, 'forged');
  bridge.__deliver('0'.repeat(32), id, 0, 'forged');
  bridge.__deliver(KEY, id, 0, 'a');
  bridge.__deliver(KEY, id, 2, { c: 3 });
  assert.deepEqual(plain(got), ['a', 'b', { c: 3 }]);
  assert.deepEqual(stolen, []);
});

// Replaces what a page could replace, each with a spy that passes through and
// records every `this` and argument it sees.
const tamper = `
  const seen = [];
  const apply = Reflect.apply;
  function spy(owner, name) {
    const d = Reflect.getOwnPropertyDescriptor(owner, name);
    if (!d || !d.configurable && !d.writable) return;
    const wrap = (f) => function () {
      seen[seen.length] = this;
      for (let i = 0; i < arguments.length; i++) seen[seen.length] = arguments[i];
      return new.target ? Reflect.construct(f, arguments, new.target) : apply(f, this, arguments);
    };
    if (typeof d.value === 'function') {
      Reflect.defineProperty(owner, name, { value: wrap(d.value) });
    } else if (d.get || d.set) {
      Reflect.defineProperty(owner, name, { get: d.get && wrap(d.get), set: d.set && wrap(d.set) });
    }
  }
  for (const [owner, names] of [
    [Function.prototype, ['call', 'apply', 'bind']],
    [Array.prototype, ['push', 'shift', 'slice', 'indexOf', 'map', 'forEach', Symbol.iterator]],
    [String.prototype,
     ['slice', 'indexOf', 'charCodeAt', 'replace', 'isWellFormed', Symbol.iterator]],
    [JSON, ['parse', 'stringify']], [Object, ['fromEntries', 'defineProperty', 'getPrototypeOf']],
    [Map.prototype, ['get', 'set', 'delete', 'forEach', 'size']],
    [WeakMap.prototype, ['get', 'set']], [Promise.prototype, ['then', 'catch']],
    [EventTarget.prototype, ['dispatchEvent', 'addEventListener']],
    [CharacterData.prototype, ['data']], [Node.prototype, ['appendChild']],
    [Object.getPrototypeOf(Uint8Array.prototype), ['length', 'subarray', 'set', Symbol.iterator]],
    [globalThis, ['Promise', 'encodeURIComponent', 'Number', 'String']],
  ]) for (const name of names) spy(owner, name);
  Reflect.defineProperty(Object.prototype, 'then', {
    configurable: true, get() { seen[seen.length] = this; return undefined; } });
  globalThis.seen = seen;
`;

for (const way of ['relay', 'native']) {
test(`${way}: a page that replaces built-ins later sees no node, key or answer of the bridge`,
     async () => {
  const { bridge, context } = load(fakeNative(), way);
  await new Promise((resolve) => setTimeout(resolve, 5));
  vm.runInContext(tamper, context);
  const big = 'z'.repeat((1 << 20) + 1);
  const answers = await Promise.allSettled([
    bridge.invoke('echo', { a: 1 }), bridge.invoke('echo', { big }), bridge.invoke('nope'),
    bridge.invoke('echo', new Uint8Array((1 << 20) + 1)),
  ]);
  // An answer handed to its call's promise is the page's (resolving with an
  // object reads its `then`); what must not show is anything in transit.
  const leaked = context.seen.filter((value) =>
    value instanceof context.Node ||
    (typeof value === 'string' &&
     (value.includes(KEY) || /vurn-ipc:|^\d+\n\d{3}\n|^\d{3}\n/.test(value))));
  assert.equal(leaked.length, 0, String(leaked.map((value) => String(value).slice(0, 80))));
  assert.deepEqual(answers.map((a) => a.status),
                   ['fulfilled', 'fulfilled', 'rejected', 'fulfilled']);
});
}

test('the native function is the only way when there is one, and the page never holds it',
     async () => {
  const { bridge, context, offered, sent } = load(fakeNative(), 'native');
  assert.equal('__vurnBridgeNative' in context.window, false);
  assert.deepEqual(offered, []);
  assert.equal(await bridge.invoke('echo').then((a) => a.kind), 'json');
  assert.equal(sent.length, 1);
  // An answer without a status line is no answer.
  const { bridge: other } = load(() => 'no status', 'native');
  const settled = await Promise.race([
    other.invoke('echo').then(() => 'settled', () => 'settled'),
    new Promise((resolve) => setTimeout(() => resolve('pending'), 50)),
  ]);
  assert.equal(settled, 'pending');
});

test('a large text reaches the native function whole, as UTF-8, its pairs never split', async () => {
  const native = fakeNative();
  let received = '';
  const { bridge } = load((message, count) => {
    const { query, body } = parts(message);
    if (query.upload) received += body;
    return native(message, count);
  }, 'native');
  // Two units per character, with a pair at the end of the first part.
  const big = 'a' + '\u{1F600}'.repeat(2 << 20) + 'é€';
  const answer = await bridge.invoke('echo', { big });
  assert.deepEqual(plain(answer.blobs), [['/big', big.length]]);
  assert.equal(received, big);
});

test('a refused part ends its call with that refusal, once, with parts still on their way',
     async () => {
  const answers = [];
  const native = fakeNative();
  const { bridge, sent } = load((message, count) => {
    const { query } = parts(message);
    if (query.upload && query.upload !== 'new') return '422\nunknown upload';
    return native(message, count);
  }, 'native');
  const bytes = new Uint8Array((2 << 20) * 10 + 1);
  await bridge.invoke('echo', bytes).then((v) => answers.push(['ok', v]),
                                           (e) => answers.push(['err', e]));
  await new Promise((resolve) => setTimeout(resolve, 20));
  assert.deepEqual(answers, [['err', 'unknown upload']]);
  // The first part, then eight at once (of ten left); the call itself never
  // went.
  assert.deepEqual(sent.map((m) => parts(m).query.upload), ['new', ...Array(8).fill('u1')]);
});
