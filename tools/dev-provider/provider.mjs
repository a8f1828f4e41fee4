// A local OpenID Connect provider for the game's sign-in: one public client
// ("demo", redirect quillmoor.demo://callback), one demo account, HTTPS on the
// loopback address with a certificate from a test authority that scripts/dev-provider
// generates. Started by hand (see README) and by the sign-in tests.
//
// Options: --port N (0: any free port), --cert FILE --key FILE (the server's),
// --issuer-host NAME (default localhost), --password TEXT (the demo account's),
// --test-hooks (lets tests change the token endpoint's behaviour through
// POST /_test/mode; never use it for anything but tests).
//
// Prints one line "dev-provider: ready <issuer>" on stdout once it listens.

import { readFileSync } from 'node:fs';
import https from 'node:https';
import { randomBytes } from 'node:crypto';
import { deflateSync } from 'node:zlib';
import * as jose from 'jose';
import Provider from 'oidc-provider';

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const flag = (name) => process.argv.includes(`--${name}`);

const port = Number(option('port', '8443'));
const certFile = option('cert');
const keyFile = option('key');
const issuerHost = option('issuer-host', 'localhost');
const password = option('password', process.env.DEV_PROVIDER_PASSWORD || 'demo');
const testHooks = flag('test-hooks');
if (!certFile || !keyFile) {
  console.error('dev-provider: --cert and --key are required (scripts/dev-provider makes them)');
  process.exit(2);
}

// What tests may change at run time.
const mode = { token: 'normal', tokenDelayMs: 0, accessTokenTtl: 3600 };

// The provider's signing key, and a foreign one with the same kid for tests.
const { privateKey } = await jose.generateKeyPair('RS256', { extractable: true });
const signingJwk = { ...(await jose.exportJWK(privateKey)), kid: 'dev-signing-1', alg: 'RS256', use: 'sig' };
const foreign = await jose.generateKeyPair('RS256', { extractable: true });

const account = {
  accountId: 'demo',
  claims: (issuer) => ({
    sub: 'demo',
    name: 'Demo Player',
    email: 'demo@example.test',
    email_verified: true,
    picture: `${issuer}/picture.png`,
  }),
};

// A 96x96 avatar: a coloured disc on a light ground, written as a PNG by hand.
function avatarPng() {
  const size = 96;
  const rows = [];
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(1 + size * 4);
    for (let x = 0; x < size; x++) {
      const dx = x - size / 2 + 0.5, dy = y - size / 2 + 0.5;
      const r = Math.sqrt(dx * dx + dy * dy);
      const head = Math.hypot(dx, dy + 12) < 18;
      const body = Math.hypot(dx, dy - 34) < 30;
      const inside = r < size / 2 - 1;
      const c = !inside ? [0, 0, 0, 0] : head || body ? [255, 244, 230, 255] : [94, 129, 244, 255];
      row.set(c, 1 + x * 4);
    }
    rows.push(row);
  }
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(data.length, 0);
    head.write(type, 4, 'ascii');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), data])), 0);
    return Buffer.concat([head, data, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; ihdr[9] = 6; ihdr[10] = 0; ihdr[11] = 0; ihdr[12] = 0;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}
const avatar = avatarPng();

const escapeHtml = (s) => String(s).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

function page(title, body) {
  return `<!DOCTYPE html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escapeHtml(title)}</title>
<style>
body{font-family:sans-serif;background:#fff4e6;margin:0;padding:24px;color:#3b2a4a}
h1{font-size:26px;margin:8px 0 18px}
.card{background:#fff;border-radius:14px;padding:20px;box-shadow:0 2px 8px rgba(0,0,0,.15);max-width:420px;margin:auto}
input{display:block;width:100%;box-sizing:border-box;font-size:18px;padding:10px;margin:0 0 12px;border:1px solid #c9b8d8;border-radius:8px}
button{width:100%;font-size:19px;padding:12px;border:0;border-radius:10px;background:#7b4fd6;color:#fff;margin-top:6px}
button.secondary{background:#e7e0ef;color:#3b2a4a}
.error{color:#b3261e;margin-bottom:10px}
.hint{font-size:13px;color:#7a6a86;margin-top:14px}
</style></head><body><div class="card">${body}</div></body></html>`;
}

async function readText(req) {
  let text = '';
  for await (const chunk of req) {
    text += chunk;
    if (text.length > 16384) break;
  }
  return text;
}
const readForm = async (req) => new URLSearchParams(await readText(req));

const server = https.createServer({ cert: readFileSync(certFile), key: readFileSync(keyFile) });
server.listen(port, '127.0.0.1', () => {
  const actualPort = server.address().port;
  const issuer = `https://${issuerHost}:${actualPort}`;
  const provider = new Provider(issuer, {
    clients: [{
      client_id: 'demo',
      application_type: 'native',
      token_endpoint_auth_method: 'none',
      grant_types: ['authorization_code', 'refresh_token'],
      response_types: ['code'],
      // The game's scheme, and a loopback address for the system-browser setting
      // (any port, as native apps may use).
      redirect_uris: ['quillmoor.demo://callback', 'http://127.0.0.1/callback'],
      post_logout_redirect_uris: ['quillmoor.demo://callback', 'http://127.0.0.1/callback'],
    }],
    jwks: { keys: [signingJwk] },
    cookies: { keys: [randomBytes(32).toString('hex')] },
    claims: { openid: ['sub'], profile: ['name', 'picture'], email: ['email', 'email_verified'] },
    findAccount: async (_ctx, id) => (id === account.accountId
      ? { accountId: id, claims: async () => account.claims(issuer) }
      : undefined),
    interactions: { url: (_ctx, interaction) => `/interaction/${interaction.uid}` },
    features: {
      devInteractions: { enabled: false },
      rpInitiatedLogout: {
        enabled: true,
        logoutSource: async (ctx, form) => {
          ctx.body = page('Sign out', `${form}<h1>Sign out of Demo?</h1>
<button id="submit" type="submit" form="op.logoutForm" name="logout" value="yes">Sign out</button>`);
        },
      },
    },
    ttl: {
      AccessToken: () => mode.accessTokenTtl,
      IdToken: 3600,
      RefreshToken: 30 * 24 * 3600,
      Grant: 30 * 24 * 3600,
      Session: 30 * 24 * 3600,
      Interaction: 3600,
      AuthorizationCode: 60,
    },
    renderError: async (ctx, out) => {
      ctx.type = 'html';
      ctx.body = page('Error', `<h1>Something went wrong</h1><p class="error">${escapeHtml(out.error)}: ${escapeHtml(out.error_description || '')}</p>`);
    },
  });

  // The token endpoint's answers as a test asks for them.
  const resign = async (idToken, change, key, alg) => {
    const claims = { ...jose.decodeJwt(idToken), ...change };
    if (alg === 'none') {
      const part = (o) => Buffer.from(JSON.stringify(o)).toString('base64url');
      return `${part({ alg: 'none', typ: 'JWT' })}.${part(claims)}.`;
    }
    return new jose.SignJWT(claims).setProtectedHeader({ alg: 'RS256', kid: signingJwk.kid }).sign(key);
  };
  provider.use(async (ctx, next) => {
    if (testHooks && ctx.path === '/_test/mode' && ctx.method === 'POST') {
      const body = JSON.parse((await readText(ctx.req)) || '{}');
      Object.assign(mode, body);
      ctx.body = mode;
      return;
    }
    if (ctx.path === '/picture.png') {
      ctx.type = 'image/png';
      ctx.body = avatar;
      return;
    }
    const isToken = ctx.path === '/token' && ctx.method === 'POST';
    if (isToken && mode.tokenDelayMs > 0) await new Promise((r) => setTimeout(r, mode.tokenDelayMs));
    if (isToken && mode.token === 'error500') {
      ctx.status = 500;
      ctx.type = 'text';
      ctx.body = 'internal error';
      return;
    }
    if (isToken && mode.token === 'garbage') {
      ctx.status = 200;
      ctx.type = 'html';
      ctx.body = '<html><body>Service temporarily unavailable</body></html>';
      return;
    }
    await next();
    if (isToken && ctx.status === 200 && ctx.body && ctx.body.id_token && mode.token !== 'normal') {
      const t = ctx.body.id_token;
      if (mode.token === 'wrong-iss') ctx.body.id_token = await resign(t, { iss: 'https://elsewhere.test' }, privateKey);
      if (mode.token === 'wrong-aud') ctx.body.id_token = await resign(t, { aud: 'another-client' }, privateKey);
      if (mode.token === 'wrong-nonce') ctx.body.id_token = await resign(t, { nonce: 'not-the-one-sent' }, privateKey);
      if (mode.token === 'foreign-key') ctx.body.id_token = await resign(t, {}, foreign.privateKey);
      if (mode.token === 'alg-none') ctx.body.id_token = await resign(t, {}, null, 'none');
    }
  });

  // The sign-in pages: the demo account's login, then consent.
  provider.use(async (ctx, next) => {
    const m = ctx.path.match(/^\/interaction\/([A-Za-z0-9_-]+)(?:\/(login|confirm|abort))?$/);
    if (!m) return next();
    const details = await provider.interactionDetails(ctx.req, ctx.res);
    const uid = details.uid;
    const finish = async (result, merge) => {
      const to = await provider.interactionResult(ctx.req, ctx.res, result, { mergeWithLastSubmission: merge });
      ctx.status = 303;
      ctx.redirect(to);
    };
    const loginPage = (error) => page('Sign in', `<h1>Sign in to Demo</h1>
${error ? `<div class="error">${escapeHtml(error)}</div>` : ''}
<form id="login" method="post" action="/interaction/${uid}/login" autocomplete="off">
<input id="username" name="login" placeholder="Account" required autofocus>
<input id="password" name="password" type="password" placeholder="Password" required>
<button id="submit" type="submit">Sign in</button></form>
<form method="post" action="/interaction/${uid}/abort"><button class="secondary" id="cancel" type="submit">Cancel</button></form>
<div class="hint">Demo account: demo</div>`);
    if (ctx.method === 'GET') {
      ctx.type = 'html';
      if (details.prompt.name === 'login') {
        ctx.body = loginPage('');
      } else {
        ctx.body = page('Allow access', `<h1>Allow Candy Reels to use your account?</h1>
<p>Name, picture and e-mail address; stay signed in.</p>
<form id="consent" method="post" action="/interaction/${uid}/confirm"><button id="submit" type="submit">Allow</button></form>
<form method="post" action="/interaction/${uid}/abort"><button class="secondary" id="cancel" type="submit">Cancel</button></form>`);
      }
      return;
    }
    if (ctx.method !== 'POST') return next();
    if (m[2] === 'abort') {
      await finish({ error: 'access_denied', error_description: 'The player cancelled the sign-in' }, false);
      return;
    }
    if (m[2] === 'login') {
      const form = await readForm(ctx.req);
      if (form.get('login') !== account.accountId || form.get('password') !== password) {
        ctx.type = 'html';
        ctx.body = loginPage('Wrong account or password');
        return;
      }
      await finish({ login: { accountId: account.accountId } }, false);
      return;
    }
    if (m[2] === 'confirm') {
      const { prompt: { details: missing }, params, session } = details;
      const grant = details.grantId
        ? await provider.Grant.find(details.grantId)
        : new provider.Grant({ accountId: session.accountId, clientId: params.client_id });
      if (missing.missingOIDCScope) grant.addOIDCScope(missing.missingOIDCScope.join(' '));
      if (missing.missingOIDCClaims) grant.addOIDCClaims(missing.missingOIDCClaims);
      if (missing.missingResourceScopes) {
        for (const [indicator, scopes] of Object.entries(missing.missingResourceScopes)) {
          grant.addResourceScope(indicator, scopes.join(' '));
        }
      }
      const grantId = await grant.save();
      await finish({ consent: { grantId } }, true);
      return;
    }
    return next();
  });

  provider.on('server_error', (_ctx, err) => console.error('dev-provider: server error:', err.message));
  server.on('request', provider.callback());
  console.log(`dev-provider: ready ${issuer}`);
});

for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => { server.close(); process.exit(0); });
// A test that crashed cannot stop its provider: it goes when its parent does.
const parent = process.ppid;
setInterval(() => { if (process.ppid !== parent) process.exit(0); }, 1000).unref();
