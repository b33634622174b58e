#!/usr/bin/env bash
# Starts zorv-sandbox with TLS and test controls and exercises every endpoint
# of the server contract and every test control with curl and the shipped seed.
#
#   sandbox_curl_test.sh PATH/TO/zorv-sandbox PATH/TO/sandbox/seed
set -euo pipefail

SANDBOX="$1"
SEED_DIR="$2"
WORK="$(mktemp -d)"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

FAILURES=0
fail() {
  echo "FAIL: $*" >&2
  FAILURES=$((FAILURES + 1))
}

# Starts a sandbox; sets URL (and CA for TLS) from its first lines.
start_sandbox() {
  local log="$1"
  shift
  "$SANDBOX" --port 0 "$@" >"$log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 1 200); do
    if [ -s "$log" ] && head -1 "$log" | grep -q '^http'; then break; fi
    sleep 0.02
  done
  URL="$(head -1 "$log")"
}

start_sandbox "$WORK/sandbox.log" --tls --test-controls --state-dir "$WORK/state" \
  --log "$WORK/requests.log"
for _ in $(seq 1 100); do grep -q 'CA file: ' "$WORK/sandbox.log" && break; sleep 0.02; done
CA="$(sed -n 's/^CA file: //p' "$WORK/sandbox.log")"
[ -f "$CA" ] || { echo "no CA file: $(cat "$WORK/sandbox.log")" >&2; exit 1; }
[ "$CA" = "$WORK/state/ca.pem" ] || fail "CA file at $CA, not in the state folder"
PORT="${URL##*:}"
V=v1.0.0

# req METHOD PATH [curl arguments...]: sets STATUS; the body is in $BODY_FILE,
# the headers in $HEADER_FILE.
BODY_FILE="$WORK/body"
HEADER_FILE="$WORK/headers"
req() {
  local method="$1" path="$2"
  shift 2
  local args=(-sS --cacert "$CA" -o "$BODY_FILE" -D "$HEADER_FILE" -w '%{http_code}' -X "$method")
  [ "$method" = HEAD ] && args=(-sS --cacert "$CA" -o "$BODY_FILE" -D "$HEADER_FILE" -w '%{http_code}' -I)
  STATUS="$(curl "${args[@]}" "$@" "$URL$path" || true)"
}
body() { cat "$BODY_FILE"; }
header() { { grep -i "^$1:" "$HEADER_FILE" || true; } | head -1 | cut -d' ' -f2- | tr -d '\r'; }
expect_status() { [ "$STATUS" = "$1" ] || fail "$2: status $STATUS, expected $1 ($(head -c 300 "$BODY_FILE"))"; }
expect_header() { [ "$(header "$1")" = "$2" ] || fail "$3: header $1 is '$(header "$1")', expected '$2'"; }
expect_jq() { jq -e "$1" "$BODY_FILE" >/dev/null 2>&1 || fail "$2: body does not satisfy $1: $(head -c 400 "$BODY_FILE")"; }
expect_contains() { grep -qF -- "$1" "$BODY_FILE" || fail "$2: body lacks '$1'"; }

login() {  # login USER PASSWORD [IDP] -> SESSION
  local body
  body="$(jq -cn --arg u "$1" --arg p "$2" --arg i "${3:-}" \
    '{customIdp: $i, userName: $u, password: $p, jwt: ""}')"
  req POST "/login/$V" -H 'Content-Type: application/json' -d "$body"
  SESSION="$(header X-TAZU-SessionId)"
}
command() {  # command SESSION SUBDOMAIN QUALIFIED_TYPE ACTION PARAMS_JSON
  req POST "/command/$V/$3?$4" -H "X-TAZU-SessionId: $1" -H "X-TAZU-Subdomain: $2" \
    -H 'Content-Type: application/json' -d "{\"paramValues\": $5}"
}
client() {  # client SESSION SUBDOMAIN NAME BODY
  req POST "/client/$V/$3" -H "X-TAZU-SessionId: $1" -H "X-TAZU-Subdomain: $2" \
    -H 'Content-Type: application/json' -d "$4"
}

# --- certificate check and TLS for both names of the certificate
req HEAD "/"
expect_status 200 "HEAD on the server URL"
curl -sS --cacert "$CA" --resolve "localhost:$PORT:127.0.0.1" -o /dev/null "https://localhost:$PORT/" ||
  fail "the certificate does not hold for localhost"

# --- command metadata
req GET "/commandMetadata/$V"
expect_status 200 "catalogue"
ETAG="$(header ETag)"
[ -n "$ETAG" ] || fail "catalogue without ETag"
expect_header X-TAZU-Server-Version 2.64.0 "catalogue"
expect_jq '.groups.accounts.objectTypes.subaccount.actions.create.waitConfiguration.command' "catalogue"
req GET "/commandMetadata/$V" -H "If-None-Match: $ETAG"
expect_status 304 "catalogue with a current tag"
expect_header X-TAZU-Server-Version 2.64.0 "catalogue 304"
req GET "/commandMetadata/v-1" -H 'If-None-Match: "old"'
expect_status 200 "catalogue for a development client with an old tag"
req GET "/commandMetadata/1.0.0"
expect_status 404 "catalogue without a version segment"

# --- login checks
req GET "/login/$V"
expect_status 200 "login check"
req GET "/login/$V/idp/corp-idp"
expect_status 200 "login check with an identity provider"
req GET "/login/$V/idp/nobody-idp"
expect_status 400 "login check with an unknown identity provider"
[ -n "$(header X-TAZU-Server-Message)" ] || fail "unknown identity provider without server message"
req GET "/login/$V/browser"
expect_status 200 "browser login check"
expect_jq '.LoginID | length == 36' "browser login check"

# --- password and JWT logins
login alice Sandbox-Alice-1
expect_status 200 "password login"
expect_jq '.Mail == "alice@example.com" and .Issuer == "accounts.sandbox.example"' "password login"
ALICE="$SESSION"
[[ "$ALICE" =~ ^[0-9a-f]{64}$ ]] || fail "session '$ALICE' is not 256 random bits in hex"
login alice@example.com Sandbox-Alice-1
expect_status 200 "password login by mail"
[ "$SESSION" != "$ALICE" ] || fail "two logins got the same session"
login alice wrong-password
expect_status 401 "wrong password"
login carol Sandbox-Carol-1
expect_status 401 "user of a custom identity provider without it"
login carol Sandbox-Carol-1 corp-idp
expect_status 200 "password login at a custom identity provider"
CAROL="$SESSION"
ALICE_JWT="$(jq -r '.jwts[0].token' "$SEED_DIR/seed.json")"
CAROL_JWT="$(jq -r '.identityProviders[0].jwts[0].token' "$SEED_DIR/seed.json")"
req POST "/login/$V" -d "{\"customIdp\":\"\",\"userName\":\"\",\"password\":\"\",\"jwt\":\"$ALICE_JWT\"}"
expect_status 200 "JWT login"
req POST "/login/$V" -d "{\"customIdp\":\"corp-idp\",\"userName\":\"\",\"password\":\"\",\"jwt\":\"$CAROL_JWT\"}"
expect_status 200 "JWT login at a custom identity provider"
expect_jq '.Mail == "carol@corp.example.com"' "JWT login at a custom identity provider"
req POST "/login/$V" -d "{\"customIdp\":\"\",\"userName\":\"\",\"password\":\"\",\"jwt\":\"$CAROL_JWT\"}"
expect_status 401 "JWT of another identity provider"
login bob Sandbox-Bob-1
BOB="$SESSION"

# --- server commands
command "$ALICE" ostrel-demo accounts/subaccount list '{}'
expect_status 200 "list subaccounts"
expect_header X-TAZU-Backend-Status 200 "list subaccounts"
expect_header X-TAZU-Backend-MediaType application/json "list subaccounts"
expect_jq '.value | length == 5' "list subaccounts"
command "$ALICE" ostrel-demo accounts/subaccount list '{"labelsFilter":"env=dev"}'
expect_jq '[.value[].displayName] == ["Development", "Platform Tools"]' "label filter"
command "$ALICE" ostrel-demo accounts/global-account get '{"showHierarchy":"true"}'
expect_jq '.usedCapacityBytes == 9007199254740993 and (.children | length) == 2' "hierarchy"
grep -q '"usedCapacityBytes":9007199254740993' "$BODY_FILE" || fail "large number not kept digit for digit"
command "$ALICE" ostrel-demo accounts/global-account export '{}'
expect_header X-TAZU-Backend-MediaType text/csv "export"
expect_contains "SUBACCOUNT,545097af-f930-4e0c-88b8-e3c87cc8307a" "export"
command "$BOB" ostrel-partner-lab accounts/subaccount list '{}'
expect_header X-TAZU-Backend-Status 403 "global account not granted"
command "$ALICE" ostrel-demo accounts/subaccount get '{"subaccount":"46936e82-8a4b-4b5e-a268-2b3e46234ca3"}'
expect_header X-TAZU-Backend-Status 404 "subaccount of another global account"
expect_jq '.error.message | test("not found")' "subaccount not found"
command "$ALICE" ostrel-demo accounts/nothing list '{}'
expect_status 404 "a command not in the catalogue"
command "" ostrel-demo accounts/subaccount list '{}'
expect_status 401 "command without session"
command "0123456789abcdef" ostrel-demo accounts/subaccount list '{}'
expect_status 401 "command with an unknown session"

# Asynchronous creation; the control makes it finish quickly.
req POST /__sandbox/config -d '{"subaccountCreationDelayMs": 300}'
expect_status 200 "config"
command "$ALICE" ostrel-demo accounts/subaccount create \
  '{"displayName":"Staging","subdomain":"staging-1","region":"eu10","labels":"{\"env\":[\"staging\"]}"}'
expect_header X-TAZU-Backend-Status 202 "create subaccount"
expect_jq '.state == "CREATING"' "create subaccount"
NEW_SA="$(jq -r .guid "$BODY_FILE")"
command "$ALICE" ostrel-demo accounts/subaccount create '{"displayName":"Again","subdomain":"staging-1","region":"eu10"}'
expect_header X-TAZU-Backend-Status 409 "subdomain taken"
command "$ALICE" ostrel-demo accounts/subaccount create '{"displayName":"Broken","subdomain":"fail-1","region":"eu10"}'
FAIL_SA="$(jq -r .guid "$BODY_FILE")"
for _ in $(seq 1 50); do
  command "$ALICE" ostrel-demo accounts/subaccount get "{\"subaccount\":\"$NEW_SA\"}"
  jq -e '.state == "OK"' "$BODY_FILE" >/dev/null && break
  sleep 0.1
done
expect_jq '.state == "OK" and .labels.env == ["staging"]' "subaccount ready"
# Created after the first one, so it may still be creating: poll it as well.
for _ in $(seq 1 50); do
  command "$ALICE" ostrel-demo accounts/subaccount get "{\"subaccount\":\"$FAIL_SA\"}"
  jq -e '.state != "CREATING"' "$BODY_FILE" >/dev/null && break
  sleep 0.1
done
expect_jq '.state == "FAILED"' "failing creation"
command "$ALICE" ostrel-demo accounts/subaccount delete "{\"subaccount\":\"$FAIL_SA\",\"confirm\":\"true\"}"
expect_header X-TAZU-Backend-Status 200 "delete a failed subaccount"
command "$ALICE" ostrel-demo accounts/subaccount update "{\"subaccount\":\"$NEW_SA\",\"allowBeta\":\"true\"}"
expect_jq '.allowBeta == true' "update subaccount"
command "$ALICE" ostrel-demo accounts/subaccount move \
  "{\"subaccount\":\"$NEW_SA\",\"toDirectory\":\"0026d1b2-dab4-4262-88e3-831cac485403\"}"
expect_jq '.parentGUID == "0026d1b2-dab4-4262-88e3-831cac485403"' "move subaccount"
command "$ALICE" ostrel-demo accounts/subaccount delete "{\"subaccount\":\"$NEW_SA\",\"confirm\":\"true\"}"
expect_header X-TAZU-Backend-Status 200 "delete subaccount"
command "$ALICE" ostrel-demo accounts/subaccount get "{\"subaccount\":\"$NEW_SA\"}"
expect_header X-TAZU-Backend-Status 404 "deleted subaccount"

command "$ALICE" ostrel-demo accounts/directory create \
  '{"displayName":"Research","features":"authorizations","subdomain":"research-1","customProperties":"{\"owner\":\"lab\"}"}'
expect_header X-TAZU-Backend-Status 201 "create directory"
expect_jq '.directoryFeatures == ["DEFAULT","AUTHORIZATIONS"] and .customProperties == [{"key":"owner","value":"lab"}]' "create directory"
command "$ALICE" ostrel-demo accounts/directory create '{"displayName":"NoSubdomain","features":"AUTHORIZATIONS"}'
expect_header X-TAZU-Backend-Status 400 "AUTHORIZATIONS without subdomain"
command "$ALICE" ostrel-demo accounts/directory list '{}'
expect_jq '.directories | length == 4' "list directories"
command "$ALICE" ostrel-demo accounts/directory delete '{"directory":"ccba25f3-025f-4c69-a06b-78adad0a57c4"}'
expect_header X-TAZU-Backend-Status 409 "delete a directory that is not empty"
command "$ALICE" ostrel-demo accounts/directory delete \
  '{"directory":"6d4c7bdd-b7d3-41c5-9c9e-53b5404030b0","forceDelete":"true"}'
expect_header X-TAZU-Backend-Status 200 "forced delete"
command "$ALICE" ostrel-demo accounts/available-region list '{}'
expect_jq '.regions | length == 4' "regions"

command "$ALICE" ostrel-demo security/role-collection assign \
  '{"roleCollectionName":"Global Account Viewer","toUser":"dave"}'
expect_header X-TAZU-Backend-Status 200 "assign role collection"
command "$ALICE" ostrel-demo security/role-collection list '{}'
expect_jq '(.roleCollections[] | select(.name == "Global Account Viewer") | .users | length) == 1' "assignment listed"
command "$ALICE" ostrel-demo security/role-collection assign '{"roleCollectionName":"No Such","toUser":"dave"}'
expect_header X-TAZU-Backend-Status 404 "unknown role collection"
login dave Sandbox-Dave-1
client "$SESSION" "" globalAccountList ''
expect_jq 'map(.subdomain) == ["ostrel-demo"]' "a global account role grants access"
METADATA="$(base64 -w0 "$SEED_DIR/corp-idp.xml")"
command "$ALICE" ostrel-demo security/trust create \
  "{\"origin\":\"partner-idp\",\"idpMetadata\":\"{\\\"filename\\\":\\\"corp-idp.xml\\\", \\\"value\\\":\\\"$METADATA\\\"}\"}"
expect_header X-TAZU-Backend-Status 201 "create trust from a metadata file"
expect_jq '.origin == "partner-idp" and .identityProvider == "https://idp.partner.example/saml" and .metadataFileName == "corp-idp.xml"' "trust"
command "$ALICE" ostrel-demo security/trust create \
  "{\"idpMetadata\":\"{\\\"filename\\\":\\\"corp-idp.xml\\\", \\\"value\\\":\\\"$METADATA\\\"}\"}"
expect_header X-TAZU-Backend-Status 409 "origin key taken"
command "$ALICE" ostrel-demo security/trust list '{}'
expect_jq '.trusts | length >= 2' "list trusts"

# --- client endpoints
client "$ALICE" ostrel-demo target '{"paramValues":{"subaccount":"be0f2bec-4c8f-484d-922e-608766373fcb"}}'
expect_jq '.guid == "89d5e7d1-dfa7-443d-b054-75467452d987" and (.children | length) > 0' "target subaccount"
client "$ALICE" ostrel-demo target '{"paramValues":{"subaccount":"00000000-0000-4000-8000-000000000000"}}'
expect_header X-TAZU-Backend-Status 404 "target an unknown subaccount"
client "$ALICE" ostrel-demo target '{"paramValues":{"globalAccount":"ostrel-partner-lab"}}'
expect_jq 'map(.subdomain) == ["ostrel-demo", "ostrel-partner-lab"]' "target global account"
client "$ALICE" ostrel-partner-lab targetInteractive '{"paramValues":{"globalAccount":"dummy"}}'
expect_jq 'length == 2 and .[0].guid and .[0].displayName' "targetInteractive with dummy"
client "$ALICE" ostrel-partner-lab targetInteractive '{"paramValues":{}}'
expect_jq '.subdomain == "ostrel-partner-lab" and .children[0].childHierarchyMissing == true and .children[0].subaccounts == []' "targetInteractive"
client "$ALICE" ostrel-demo targetFull '{"paramValues":{}}'
expect_jq 'length == 2 and (.[0].subaccounts | length) == 1' "targetFull"
client "$ALICE" "" globalAccountHierarchyForNodes \
  '{"nodes":[{"entityGuid":"0026d1b2-dab4-4262-88e3-831cac485403","entityType":"DIRECTORY"},{"entityGuid":"a54d044b-1414-4406-85d0-813af3d42d10","entityType":"SUBACCOUNT"}]}'
expect_header X-TAZU-Backend-Status 200 "node resolver"
expect_jq '.subdomain == "ostrel-demo" and [.children[].displayName] == ["Finance"] and .subaccounts == []' "node resolver prunes"
client "$ALICE" "" globalAccountHierarchyForNodes '{"nodes":[{"entityGuid":"da870825-c22b-472a-82da-0ad58504f8e2","entityType":"SUBACCOUNT"}]}'
expect_header X-TAZU-Backend-Status 404 "node of a global account not granted"
client "$ALICE" "" globalAccountHierarchyForNodes \
  '{"nodes":[{"entityGuid":"545097af-f930-4e0c-88b8-e3c87cc8307a","entityType":"SUBACCOUNT"},{"entityGuid":"46936e82-8a4b-4b5e-a268-2b3e46234ca3","entityType":"SUBACCOUNT"}]}'
expect_header X-TAZU-Backend-Status 409 "nodes of two global accounts"
client "" "" globalAccountList ''
expect_status 401 "client endpoint without session"
client "$CAROL" "" globalAccountList ''
expect_jq 'map(.subdomain) == ["ostrel-demo", "northwind-trading"]' "global accounts of a user"

# --- browser single sign-on
browser_post() {  # browser_post ID OUT: the client's waiting POST, in the background
  curl -sS --cacert "$CA" -o "$2.body" -D "$2.headers" -w '%{http_code}' \
    -H 'Content-Type: application/json' -d '{"customIdp":""}' "$URL/login/$V/browser/$1" >"$2.status" &
  BROWSER_PID=$!
}
wait_for_waiting_client() {
  for _ in $(seq 1 100); do
    req GET /__sandbox/browser-logins
    jq -e --arg id "$1" '.logins[] | select(.loginID == $id) | .clientWaiting' "$BODY_FILE" >/dev/null && return
    sleep 0.02
  done
  fail "the client's browser login request did not arrive"
}
sign_in_form() {  # sign_in_form ID ACTION USER PASSWORD
  req POST "/login/$V/browser/$1/signin" --data-urlencode "action=$2" \
    --data-urlencode "user=$3" --data-urlencode "password=$4"
}
req GET "/login/$V/browser"
ID="$(jq -r .LoginID "$BODY_FILE")"
req GET "/login/$V/browser/$ID"
expect_status 200 "sign-in page"
expect_contains "action=\"/login/$V/browser/$ID/signin\"" "sign-in page"
browser_post "$ID" "$WORK/sso"
wait_for_waiting_client "$ID"
sign_in_form "$ID" signin alice wrong
expect_contains "Wrong user name or password." "wrong password in the form"
sign_in_form "$ID" signin alice Sandbox-Alice-1
expect_status 200 "form sign-in"
wait "$BROWSER_PID" || true
[ "$(cat "$WORK/sso.status")" = 200 ] || fail "browser login answered $(cat "$WORK/sso.status")"
grep -qi '^X-TAZU-SessionId: [0-9a-f]\{64\}' "$WORK/sso.headers" || fail "browser login without session"
jq -e '.Mail == "alice@example.com"' "$WORK/sso.body" >/dev/null || fail "browser login body"

req GET "/login/$V/browser"
ID="$(jq -r .LoginID "$BODY_FILE")"
browser_post "$ID" "$WORK/abandon"
wait_for_waiting_client "$ID"
sign_in_form "$ID" cancel "" ""
wait "$BROWSER_PID" || true
[ "$(cat "$WORK/abandon.status")" = 204 ] || fail "abandoned login answered $(cat "$WORK/abandon.status")"

req POST /__sandbox/config -d '{"browserLoginTimeoutMs": 200}'
req GET "/login/$V/browser/idp/corp-idp"
ID="$(jq -r .LoginID "$BODY_FILE")"
browser_post "$ID" "$WORK/timeout"
wait "$BROWSER_PID" || true
[ "$(cat "$WORK/timeout.status")" = 504 ] || fail "late login answered $(cat "$WORK/timeout.status")"
req GET "/login/$V/browser/$ID"
expect_status 404 "sign-in page of a finished login"

# --- logout and feedback
req POST "/logout/$V" -H "X-TAZU-SessionId: $BOB" -H 'Content-Type: application/json' -d ''
expect_status 200 "logout"
req POST "/logout/$V" -H "X-TAZU-SessionId: $BOB" -H 'Content-Type: application/json' -d ''
expect_status 401 "logout of an ended session"
command "$BOB" ostrel-demo accounts/subaccount list '{}'
expect_status 401 "command after logout"
req GET "/feedback/$V"
expect_status 200 "feedback page"
expect_contains "<html" "feedback page"

# --- fault rules
add_fault() {
  req POST /__sandbox/faults -d "$1"
  expect_status 201 "add fault rule $1"
}
add_fault '{"method":"POST","path":"/command/*?list","retryAfter":"2","count":2}'
command "$ALICE" ostrel-demo accounts/subaccount list '{}'
expect_status 429 "busy"
expect_header Retry-After 2 "busy"
command "$ALICE" ostrel-demo accounts/subaccount list '{}'
expect_status 429 "busy twice"
command "$ALICE" ostrel-demo accounts/subaccount list '{}'
expect_status 200 "busy only twice"
add_fault '{"path":"/commandMetadata/*","clientUpdate":true,"serverMessage":"Update zorv.<br>It is too old."}'
req GET "/commandMetadata/$V"
expect_status 412 "client update"
expect_header X-TAZU-Client-Update Required "client update"
expect_header X-TAZU-Server-Message "Update zorv.<br>It is too old." "client update"
add_fault '{"path":"/login/*","redirect":"https://elsewhere.example/"}'
req GET "/login/$V"
expect_status 302 "redirect"
expect_header Location "https://elsewhere.example/" "redirect"
for status in 500 504 418; do
  add_fault "{\"path\":\"/client/*\",\"status\":$status}"
  client "$ALICE" "" globalAccountList ''
  expect_status "$status" "status $status"
done
add_fault '{"path":"/client/*","serverMessage":"Maintenance tonight.","backendStatus":"two hundred"}'
client "$ALICE" "" globalAccountList ''
expect_status 200 "server message"
expect_header X-TAZU-Server-Message "Maintenance tonight." "server message"
expect_header X-TAZU-Backend-Status "two hundred" "non-numeric backend status"
expect_jq 'length == 2' "a served request keeps its body"
add_fault '{"path":"/command/*","bodySize":1500,"body":"ab"}'
command "$ALICE" ostrel-demo accounts/subaccount list '{}'
[ "$(wc -c <"$BODY_FILE")" = 1500 ] || fail "body size"
expect_header X-TAZU-Backend-Status 200 "body replaced, backend status kept"
add_fault '{"path":"/client/*","delayMs":50}'
client "$ALICE" "" globalAccountList ''
expect_status 200 "delayed answer"
add_fault '{"path":"/client/*","drop":true}'
if curl -sS --cacert "$CA" -o /dev/null -d '' "$URL/client/$V/globalAccountList" 2>/dev/null; then
  fail "dropped connection answered"
fi
add_fault '{"path":"/never/*","count":0}'
req GET /__sandbox/faults
expect_jq '.rules | length == 1 and .[0].remaining == null' "fault rule listing"
req DELETE /__sandbox/faults
expect_status 204 "clear fault rules"
req POST /__sandbox/faults -d '{"statu":500}'
expect_status 400 "misspelt fault rule"

# --- journal
req DELETE /__sandbox/journal
command "$ALICE" ostrel-demo accounts/subaccount list '{"directory":"x"}'
req GET /__sandbox/journal
expect_jq '.requests | length == 1' "journal"
expect_jq '.requests[0].method == "POST" and .requests[0].path == "/command/v1.0.0/accounts/subaccount?list"' "journal entry"
expect_jq ".requests[0].headers[\"x-tazu-sessionid\"] == \"$ALICE\" and .requests[0].headers[\"x-tazu-subdomain\"] == \"ostrel-demo\"" "journal headers"
expect_jq '.requests[0].body == "{\"paramValues\": {\"directory\":\"x\"}}" and .requests[0].status == 200' "journal body"
SINCE="$(jq '.requests[0].sequence' "$BODY_FILE")"
req GET "/__sandbox/journal?since=$SINCE"
expect_jq '.requests == []' "journal since"

# --- reset
req POST /__sandbox/reset -d ''
expect_status 204 "reset"
command "$ALICE" ostrel-demo accounts/subaccount list '{}'
expect_status 401 "sessions end with a reset"

# --- the request log goes to its file and never shows secrets
grep -q '^POST /login/v1.0.0 -> 200' "$WORK/requests.log" || fail "no request lines in the log file"
for secret in "$ALICE" "$CAROL" Sandbox-Alice-1 Sandbox-Carol-1 "$ALICE_JWT" "$ID"; do
  if grep -qF -- "$secret" "$WORK/requests.log"; then fail "the log shows a secret"; fi
done
[ "$(wc -l <"$WORK/sandbox.log")" = 2 ] || fail "standard output holds more than URL and CA file"

# --- without --test-controls there are none; plain HTTP; without --log no request lines;
# --log - writes them to standard output
start_sandbox "$WORK/plain.log"
curl -sS -o /dev/null -w '%{http_code}' "$URL/__sandbox/journal" >"$WORK/plain.status" || true
[ "$(cat "$WORK/plain.status")" = 404 ] || fail "test controls without --test-controls"
case "$URL" in http://127.0.0.1:*) ;; *) fail "plain URL $URL" ;; esac
curl -sS -o /dev/null -I "$URL/" || true
[ "$(cat "$WORK/plain.log")" = "$URL" ] || fail "request lines without --log: $(cat "$WORK/plain.log")"
start_sandbox "$WORK/stdout.log" --log -
curl -sS -o /dev/null -I "$URL/" || true
for _ in $(seq 1 100); do grep -q '^HEAD / -> 200$' "$WORK/stdout.log" && break; sleep 0.02; done
grep -q '^HEAD / -> 200$' "$WORK/stdout.log" || fail "--log - writes no request lines"

if [ "$FAILURES" -gt 0 ]; then
  echo "$FAILURES checks failed" >&2
  exit 1
fi
echo "all checks passed"
