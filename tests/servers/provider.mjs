// An OpenID Connect provider for the tests: oidc-provider on 127.0.0.1:PORT
// with its development sign-in and consent pages, one native public client and
// two accounts. Prints "ready" once listening.
//
//   node provider.mjs PORT [--claims-at-userinfo]
//
// The client "tempello-test" redirects to http://127.0.0.1/callback on any port
// (oidc-provider lets native clients vary the port of a loopback redirect) and
// must use PKCE with S256. The sign-in page takes the login "ada" or "nobody"
// with any password; other logins are unknown accounts. The name and e-mail
// go into the ID token, or with --claims-at-userinfo only to the userinfo
// endpoint, as OpenID Connect's strict reading has it.
const [port, ...options] = process.argv.slice(2);
const claimsAtUserInfo = options.includes('--claims-at-userinfo');
if (!/^\d+$/.test(port ?? '') || options.some((option) => option !== '--claims-at-userinfo')) {
  console.error('usage: node provider.mjs PORT [--claims-at-userinfo]');
  process.exit(2);
}

// oidc-provider tells of its development defaults (sign-in pages, signing
// keys) and of Node releases it prefers at every start; the tests expect that,
// so keep the output to "ready". Loaded after this filter, for the same reason.
for (const level of ['info', 'warn']) {
  const print = console[level];
  console[level] = (first, ...rest) => {
    if (typeof first === 'string' && /^(\x1b\[[0-9;]*m)?oidc-provider (NOTICE|WARNING)/.test(first)) return;
    print(first, ...rest);
  };
}

const { default: Provider } = await import('oidc-provider');

const accounts = {
  ada: { given_name: 'Ada', family_name: 'Lovelace', email: 'ada@example.org' },
  nobody: {},
};

const issuer = `http://127.0.0.1:${port}`;
const provider = new Provider(issuer, {
  clients: [{
    client_id: 'tempello-test',
    application_type: 'native',
    token_endpoint_auth_method: 'none',
    redirect_uris: ['http://127.0.0.1/callback'],
    grant_types: ['authorization_code'],
    response_types: ['code'],
  }],
  responseTypes: ['code'],
  pkce: { required: () => true },
  scopes: ['openid', 'profile', 'email'],
  claims: {
    openid: ['sub'],
    profile: ['given_name', 'family_name'],
    email: ['email'],
  },
  features: { devInteractions: { enabled: true } },
  conformIdTokenClaims: claimsAtUserInfo,
  cookies: { keys: ['tempello-test-servers-cookie-key'] },
  async findAccount(ctx, id) {
    const claims = accounts[id];
    if (!claims) return undefined;
    return { accountId: id, claims: async () => ({ sub: id, ...claims }) };
  },
});

provider.listen(Number(port), '127.0.0.1').on('listening', () => console.log('ready')).on('error', (error) => {
  console.error(error.message);
  process.exit(1);
});
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) process.on(signal, () => process.exit(0));
