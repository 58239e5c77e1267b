// The Windows web view's relay, run against a stand-in window and web view
// object: which frames get it, what it posts and how answers come back.
//   node --test tests/scripts/bridge_relay_webview2.test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const source = readFileSync(
  new URL('../../src/scripts/bridge_relay_webview2.js', import.meta.url), 'utf8');

class Target {
  constructor() { this.listeners = []; }
  addEventListener(type, listener, capture) { this.listeners.push({ type, listener, capture }); }
  dispatchEvent(event) {
    if (!event.target) event.target = this;
    for (const { type, listener } of this.listeners.slice())
      if (type === event.type && !event.stopped) listener.call(this, event);
    return true;
  }
}
class CharacterData { constructor(data) { this.value = data; } }
Object.defineProperty(CharacterData.prototype, 'data', {
  get() { return this.value; },
  set(text) { this.value = text; },
});
class Text extends CharacterData {}
class Event {
  constructor(type) { this.type = type; }
  stopImmediatePropagation() { this.stopped = true; }
}

// Loads the relay into a fresh window; `top` false makes it a frame's.
function load({ top = true, webview = true } = {}) {
  const posted = [];
  const messageListeners = [];
  const window = new Target();
  window.top = top ? window : new Target();
  if (webview) {
    window.chrome = {
      webview: {
        postMessage(text) { posted.push(text); },
        addEventListener(type, listener) { if (type === 'message') messageListeners.push(listener); },
      },
    };
  }
  const context = {
    window, self: window, Event, Text, CharacterData, EventTarget: Target, Object,
    addEventListener: window.addEventListener.bind(window),
    dispatchEvent: window.dispatchEvent.bind(window),
  };
  vm.runInNewContext(source, context);
  // The bridge's port: a node with a text node, offered by a bubbling event.
  const port = new Target();
  const box = new Text('');
  port.firstChild = box;
  const offer = () => {
    const event = new Event('vurn-bridge-connect');
    event.target = port;
    window.dispatchEvent(event);
  };
  const answer = (data) => messageListeners.forEach((listener) => listener({ data }));
  return { window, posted, messageListeners, port, box, offer, answer };
}

test('a frame gets no relay: nothing is listened to or posted', () => {
  const frame = load({ top: false });
  assert.equal(frame.window.listeners.length, 0);
  assert.equal(frame.messageListeners.length, 0);
});

test('a page without the web view object gets no relay', () => {
  const page = load({ webview: false });
  assert.equal(page.window.listeners.length, 0);
});

test('takes the first port offered and tells the bridge the way is open', () => {
  const page = load();
  let ready = 0;
  page.port.addEventListener('vurn-bridge-ready', () => { ready++; });
  page.offer();
  assert.equal(ready, 1);
  // A later offer, somebody else's node, is not taken.
  const other = new Target();
  other.firstChild = new Text('');
  const event = new Event('vurn-bridge-connect');
  event.target = other;
  page.window.dispatchEvent(event);
  assert.equal(other.listeners.length, 0);
});

test('a call is posted as written; an answer comes back through the port', () => {
  const page = load();
  page.offer();
  page.box.data = '3\nt\nvurn-ipc://localhost/print_page?ok=1&err=2&kind=json&key=K\n{}';
  page.port.dispatchEvent(new Event('vurn-bridge-call'));
  assert.deepEqual(page.posted,
    ['3\nt\nvurn-ipc://localhost/print_page?ok=1&err=2&kind=json&key=K\n{}']);

  const answers = [];
  page.port.addEventListener('vurn-bridge-answer', () => answers.push(page.box.data));
  page.answer('3\n200\ntrue');
  page.answer({ not: 'text' });  // anything but text is no answer
  assert.deepEqual(answers, ['3\n200\ntrue']);
});

test('answers before a port is taken go nowhere', () => {
  const page = load();
  page.answer('1\n200\ntrue');
  assert.equal(page.box.data, '');
});
