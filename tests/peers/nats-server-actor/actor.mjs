// Plays the management server on the message bus, with its own crypto (Node's), sharing no
// code with the device: puts the server's request/reply public key in the key-value bucket,
// answers the device's requests (signed or encrypted; on demand it leaves some unanswered, as if
// their replies were lost), sends protected commands to the device and checks the protected
// replies.
//
//   node actor.mjs URL CA_FILE CERT_FILE KEY_FILE DEVICE_CERT_FILE [EXPECTED_TLS_HOST]
//
// Commands arrive as JSON lines on stdin; events leave as JSON lines on stdout.
import { connect, headers as natsHeaders } from "nats";
import crypto from "node:crypto";
import fs from "node:fs";
import readline from "node:readline";
import tls from "node:tls";

const [url, caFile, certFile, keyFile, deviceCertFile, expectedHost = "nats.halvex.internal"] = process.argv.slice(2);
const BUCKET = "HalvexServer";
const PUBLIC_KEY = "request_reply.public_key";
const REQUEST_SUBJECT = "client.server.client_request";
// The first bytes of every request header of the server's protocol ("Kemu").
const REQUEST_MAGIC = Buffer.from("4b656d75", "hex");

const emit = (event) => process.stdout.write(JSON.stringify(event) + "\n");
const b64 = (buf) => Buffer.from(buf).toString("base64");

let serverKeys = crypto.generateKeyPairSync("ec", { namedCurve: "prime256v1" });
const devicePublicKey = new crypto.X509Certificate(fs.readFileSync(deviceCertFile)).publicKey;
const sharedKey = () => crypto.diffieHellman({ privateKey: serverKeys.privateKey, publicKey: devicePublicKey });

function encrypt(key, iv, plain) {
  const cipher = crypto.createCipheriv("aes-256-gcm", key, iv);
  const ct = Buffer.concat([cipher.update(plain), cipher.final()]);
  return { ct, tag: cipher.getAuthTag() };
}

function decrypt(key, iv, tag, ct) {
  const decipher = crypto.createDecipheriv("aes-256-gcm", key, iv);
  decipher.setAuthTag(tag);
  return Buffer.concat([decipher.update(ct), decipher.final()]);
}

let nc;
try {
  nc = await connect({
  servers: url,
  // The bus nodes present the product's bus host name, as the device expects.
  tls: { caFile, certFile, keyFile, checkServerIdentity: (_host, cert) => tls.checkServerIdentity(expectedHost, cert) },
  reconnect: true,
  maxReconnectAttempts: -1,
  reconnectTimeWait: 200,
  });
} catch (e) {
  emit({ event: "failed", error: String(e.message || e) });
  process.exit(1);
}
const js = nc.jetstream({ domain: "server" });
const kv = await js.views.kv(BUCKET);

async function putServerKey() {
  const pem = serverKeys.publicKey.export({ type: "spki", format: "pem" });
  await kv.put(PUBLIC_KEY, Buffer.from(pem));
  return pem;
}

let revokeNext = false;
let answerBytes = null; // the plain reply to every encrypted request, once set ("answer-with")
let replyOverride = null; // {"error": "<Error-Status text>"} for the next request
let dropNext = 0; // requests still to be left unanswered, as if their replies were lost ("drop-next")
const sent = []; // the last protected commands, for replays
const sentById = new Map(); // the same by the id of the command that sent them ("replayOf")

const sub = nc.subscribe(REQUEST_SUBJECT);
(async () => {
  for await (const m of sub) {
    const h = m.headers;
    const event = { event: "request", serial: h?.get("Origin-SerialNumber") ?? null, size: m.data.length };
    try {
      if (dropNext > 0) {
        dropNext -= 1;
        event.mode = "dropped";
        event.requestIV = h?.get("Request-IV") ?? null;
      } else if (revokeNext || replyOverride) {
        const out = natsHeaders();
        out.set("Error-Status", revokeNext ? "1" : replyOverride.error);
        revokeNext = false;
        replyOverride = null;
        m.respond(new Uint8Array(), { headers: out });
        event.mode = "error-status";
      } else if (h?.has("Signature")) {
        event.mode = "signed";
        event.signature = h.get("Signature");
        event.verified = crypto.verify("sha256", m.data, devicePublicKey, Buffer.from(h.get("Signature"), "base64"));
        event.payload = Buffer.from(m.data).toString("utf8");
        m.respond(Buffer.from(JSON.stringify({ verified: event.verified, payload: event.payload })));
      } else if (h?.has("Request-IV")) {
        event.mode = "encrypted";
        const plain = decrypt(sharedKey(), Buffer.from(h.get("Request-IV"), "base64"),
                              Buffer.from(h.get("Auth-Tag"), "base64"), Buffer.from(m.data));
        event.payload = plain.toString("utf8");
        event.payloadBase64 = b64(plain);
        event.requestIV = h.get("Request-IV");
        event.replyIV = h.get("Reply-IV");
        if (!answerBytes && plain.subarray(0, 4).equals(REQUEST_MAGIC)) {
          // A request of the server's protocol (the device's logon, a tickle) without a
          // canned answer: this actor is no server, so it answers as a bus with no one behind
          // the subject does, and the device goes on over its direct connection.
          event.mode = "not-answered";
          m.respond(new Uint8Array(), { headers: natsHeaders(503, "No Responders") });
        } else {
          const { ct, tag } = encrypt(sharedKey(), Buffer.from(h.get("Reply-IV"), "base64"),
                                      answerBytes ?? Buffer.from("echo:" + event.payload));
          const out = natsHeaders();
          out.set("Auth-Tag", b64(tag));
          m.respond(ct, { headers: out });
        }
      } else {
        event.mode = "plain";
        m.respond(Buffer.from("plain"));
      }
    } catch (e) {
      event.error = String(e.message || e);
    }
    emit(event);
  }
})();

async function send(cmd) {
  let key = sharedKey();
  if (cmd.wrongKey) key = crypto.randomBytes(32);
  let message;
  if (cmd.replay) {
    message = sent[sent.length - 1];
  } else if (cmd.replayOf !== undefined) {
    message = sentById.get(cmd.replayOf);
    if (!message) throw new Error(`nothing was sent by command ${cmd.replayOf}`);
  } else {
    const requestIV = crypto.randomBytes(12);
    const replyIV = cmd.replyIV ? Buffer.from(cmd.replyIV, "base64") : crypto.randomBytes(12);
    const { ct, tag } = encrypt(key, requestIV, Buffer.from(cmd.payload ?? ""));
    if (cmd.tamper === "payload" && ct.length > 0) ct[0] ^= 0x01;
    if (cmd.tamper === "tag") tag[0] ^= 0x01;
    message = { subject: cmd.subject, ct, requestIV, replyIV, tag, key };
    if (!cmd.omit?.includes("all")) {
      sent.push(message);
      sentById.set(cmd.id, message);
    }
  }
  const h = natsHeaders();
  if (!cmd.omit?.includes("Request-IV")) h.set("Request-IV", b64(message.requestIV));
  if (!cmd.omit?.includes("Reply-IV")) h.set("Reply-IV", b64(message.replyIV));
  if (!cmd.omit?.includes("Auth-Tag")) h.set("Auth-Tag", b64(message.tag));
  try {
    const reply = await nc.request(message.subject, message.ct, { headers: h, timeout: cmd.timeout ?? 3000 });
    const out = { event: "sent", id: cmd.id, result: "reply", headers: {} };
    if (reply.headers) for (const [k, v] of reply.headers) out.headers[k] = v.join(",");
    // The device's fake no-responder reply: a "Status" header of 503 and no payload, which
    // nats.c requesters read as their no-responders status.
    if (out.headers["Status"] === "503" && reply.data.length === 0) {
      emit({ event: "sent", id: cmd.id, result: "no-responders", headers: out.headers });
      return;
    }
    // A service error reply carries its code and text in headers; its (empty) payload may
    // come without a tag.
    if (out.headers["Nats-Service-Error-Code"] !== undefined && reply.data.length === 0 && !reply.headers.has("Auth-Tag")) {
      out.result = "service-error";
      emit(out);
      return;
    }
    try {
      const plain = decrypt(message.key, message.replyIV, Buffer.from(reply.headers.get("Auth-Tag"), "base64"),
                            Buffer.from(reply.data));
      out.plain = plain.toString("utf8");
      out.plainBase64 = b64(plain);
      out.result = "ok";
    } catch (e) {
      out.result = "bad-reply";
      out.error = String(e.message || e);
    }
    emit(out);
  } catch (e) {
    emit({ event: "sent", id: cmd.id, result: e.code === "503" ? "no-responders" : "error", error: String(e.message || e) });
  }
}

// Sends `count` protected commands on `subject` at `rate` a second (0: all at once), each
// with fresh IVs, and reports how many were answered and readable, the others by result, and
// the answer times (ms). Each waits up to `timeout` ms for its answer. With `wrongKey` they are
// forgeries: encrypted with a key of their own, as a publisher without the server's key sends.
async function flood(cmd) {
  const count = cmd.count ?? 100;
  const rate = cmd.rate ?? 0;
  const timeout = cmd.timeout ?? 10000;
  const key = cmd.wrongKey ? crypto.randomBytes(32) : sharedKey();
  const results = { ok: 0, "no-responders": 0, timeout: 0, "bad-reply": 0, "service-error": 0, error: 0 };
  const times = [];
  const started = process.hrtime.bigint();
  const pending = [];
  for (let i = 0; i < count; i += 1) {
    if (rate > 0) {
      const due = started + BigInt(Math.round((i * 1e9) / rate));
      const now = process.hrtime.bigint();
      if (due > now) await new Promise((r) => setTimeout(r, Number((due - now) / 1000000n)));
    }
    const requestIV = crypto.randomBytes(12);
    const replyIV = crypto.randomBytes(12);
    const { ct, tag } = encrypt(key, requestIV, Buffer.from(cmd.payload ?? ""));
    const h = natsHeaders();
    h.set("Request-IV", b64(requestIV));
    h.set("Reply-IV", b64(replyIV));
    h.set("Auth-Tag", b64(tag));
    const sentAt = process.hrtime.bigint();
    pending.push(nc.request(cmd.subject, ct, { headers: h, timeout }).then((reply) => {
      const ms = Number(process.hrtime.bigint() - sentAt) / 1e6;
      const got = {};
      if (reply.headers) for (const [k, v] of reply.headers) got[k] = v.join(",");
      // The device's fake no-responder reply (see send).
      if (got["Status"] === "503" && reply.data.length === 0) {
        results["no-responders"] += 1;
        return;
      }
      if (got["Nats-Service-Error-Code"] !== undefined && !reply.headers.has("Auth-Tag")) {
        results["service-error"] += 1;
        return;
      }
      try {
        decrypt(key, replyIV, Buffer.from(reply.headers.get("Auth-Tag"), "base64"), Buffer.from(reply.data));
        results.ok += 1;
        times.push(ms);
      } catch {
        results["bad-reply"] += 1;
      }
    }, (e) => {
      if (e.code === "503") results["no-responders"] += 1;
      else if (e.code === "TIMEOUT") results.timeout += 1;
      else results.error += 1;
    }));
  }
  await Promise.all(pending);
  times.sort((a, b) => a - b);
  const at = (q) => (times.length ? times[Math.min(times.length - 1, Math.floor(q * times.length))] : null);
  emit({ event: "flood", id: cmd.id, count, results, p50: at(0.5), p99: at(0.99), max: times.length ? times[times.length - 1] : null,
         seconds: Number(process.hrtime.bigint() - started) / 1e9 });
}

const rl = readline.createInterface({ input: process.stdin });
rl.on("line", async (line) => {
  let cmd;
  try {
    cmd = JSON.parse(line);
  } catch {
    return;
  }
  try {
    switch (cmd.cmd) {
    case "publish-key":
      emit({ event: "key", id: cmd.id, publicKey: await putServerKey(),
             privateKey: serverKeys.privateKey.export({ type: "pkcs8", format: "pem" }) });
      break;
    case "rotate-key":
      serverKeys = crypto.generateKeyPairSync("ec", { namedCurve: "prime256v1" });
      emit({ event: "key", id: cmd.id, publicKey: await putServerKey(),
             privateKey: serverKeys.privateKey.export({ type: "pkcs8", format: "pem" }) });
      break;
    case "shared-key":
      emit({ event: "shared-key", id: cmd.id, key: b64(sharedKey()) });
      break;
    case "kv-put":
      await kv.put(cmd.key, Buffer.from(cmd.value ?? ""));
      emit({ event: "done", id: cmd.id });
      break;
    case "kv-delete":
      await kv.delete(cmd.key);
      emit({ event: "done", id: cmd.id });
      break;
    case "revoke-next":
      revokeNext = true;
      emit({ event: "done", id: cmd.id });
      break;
    case "answer-with":
      answerBytes = cmd.base64 === undefined ? null : Buffer.from(cmd.base64, "base64");
      emit({ event: "done", id: cmd.id });
      break;
    case "drop-next":
      dropNext = cmd.count ?? 1;
      emit({ event: "done", id: cmd.id });
      break;
    case "error-next":
      replyOverride = { error: cmd.status };
      emit({ event: "done", id: cmd.id });
      break;
    case "send":
      await send(cmd);
      break;
    case "flood":
      await flood(cmd);
      break;
    case "add-stream": {
      const jsm = await nc.jetstreamManager({ domain: "server" });
      await jsm.streams.add({ name: cmd.stream, subjects: cmd.subjects });
      emit({ event: "done", id: cmd.id });
      break;
    }
    case "consumer-info": {
      const jsm = await nc.jetstreamManager({ domain: "server" });
      const info = await jsm.consumers.info(cmd.stream, cmd.consumer);
      emit({ event: "consumer", id: cmd.id, durable: info.config.durable_name ?? null,
             deliverSubject: info.config.deliver_subject ?? null, ackWait: info.config.ack_wait ?? null,
             inactiveThreshold: info.config.inactive_threshold ?? null,
             maxAckPending: info.config.max_ack_pending ?? null, ackFloor: info.ack_floor?.stream_seq ?? null,
             delivered: info.delivered?.stream_seq ?? null, ackPending: info.num_ack_pending ?? null,
             pending: info.num_pending ?? null, redelivered: info.num_redelivered ?? null });
      break;
    }
    case "js-publish":
      await js.publish(cmd.subject, Buffer.from(cmd.payload ?? ""));
      emit({ event: "done", id: cmd.id });
      break;
    case "js-publish-bulk": {
      // Every one of `payloads` into the stream at once, as a burst: the stream's acks are
      // awaited together.
      await Promise.all((cmd.payloads ?? []).map((p) => js.publish(cmd.subject, Buffer.from(p))));
      emit({ event: "done", id: cmd.id, count: (cmd.payloads ?? []).length });
      break;
    }
    case "publish":
      nc.publish(cmd.subject, Buffer.from(cmd.payload ?? ""));
      await nc.flush();
      emit({ event: "done", id: cmd.id });
      break;
    case "publish-bulk": {
      // `count` plain messages of `size` bytes each (or each `payload`), as fast as the bus
      // takes them: flushed each (or each `batch`).
      const body = cmd.payload !== undefined ? Buffer.from(cmd.payload) : Buffer.alloc(cmd.size ?? 1024, 0x61);
      const batch = cmd.batch ?? 1;
      for (let i = 0; i < (cmd.count ?? 1); i += 1) {
        nc.publish(cmd.subject, body);
        if ((i + 1) % batch === 0) await nc.flush();
      }
      await nc.flush();
      emit({ event: "done", id: cmd.id, count: cmd.count ?? 1 });
      break;
    }
    case "publish-fast": {
      // `count` plain messages of `size` bytes, flushed only every `batch` of them, for at most
      // `seconds`: as fast as a publisher without the server's key can send, or at most `rate`
      // a second. With `reply`, each names that reply subject, as a request whose answer nobody
      // waits for.
      const body = Buffer.alloc(cmd.size ?? 16, 0x61);
      const batch = cmd.batch ?? 1000;
      const started = Date.now();
      const end = started + (cmd.seconds ?? 30) * 1000;
      const options = cmd.reply ? { reply: cmd.reply } : undefined;
      let sentCount = 0;
      while (sentCount < (cmd.count ?? 1) && Date.now() < end) {
        for (let i = 0; i < batch && sentCount < (cmd.count ?? 1); i += 1, sentCount += 1)
          nc.publish(cmd.subject, body, options);
        await nc.flush();
        if (cmd.rate) {
          const due = started + (sentCount * 1000) / cmd.rate;
          if (due > Date.now()) await new Promise((r) => setTimeout(r, due - Date.now()));
        }
      }
      emit({ event: "done", id: cmd.id, count: sentCount });
      break;
    }
    case "capture": {
      const capture = nc.subscribe(cmd.subject);
      (async () => {
        for await (const m of capture) {
          const hdrs = {};
          if (m.headers) for (const [k, v] of m.headers) hdrs[k] = v.join(",");
          emit({ event: "captured", subject: m.subject, payload: Buffer.from(m.data).toString("utf8"), headers: hdrs });
        }
      })();
      await nc.flush();
      emit({ event: "done", id: cmd.id });
      break;
    }
    case "quit":
      await nc.drain();
      process.exit(0);
    }
  } catch (e) {
    emit({ event: "failed", id: cmd.id, error: String(e.message || e) });
  }
});
rl.on("close", async () => {
  await nc.close();
  process.exit(0);
});
emit({ event: "ready" });
