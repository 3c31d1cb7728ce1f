-- wrk script: the app's traffic against one server, optionally paced.
--   [PACE_MS=20] wrk … -s mix.lua <url> -- MEMBER MATCHES EMAIL PASSWORD MODE SESSION
-- MEMBER: the benchmark member (its matches are the MATCHES members after it); EMAIL/PASSWORD sign in;
-- MODE: mix, signin, matches, chat, send, users, flood (sign-ins with a wrong password);
-- SESSION: the benchmark member's session cookie ("vakomatch_session=…"), carried by every request.
-- PACE_MS in the environment: each connection pauses that long after an answer (else as fast as it goes).
local member, matches, email, password, mode, session
local counter = 0

local function encode(text)
  return (text:gsub("[^%w%-%._~]", function(c) return string.format("%%%02X", string.byte(c)) end))
end

function init(args)
  member = tonumber(args[1])
  matches = tonumber(args[2])
  email, password = args[3], args[4]
  mode = args[5] or "mix"
  session = args[6]
  math.randomseed(os.time() + (tonumber(tostring({}):match("0x(%x+)"), 16) or 0) % 100000)
end

-- Conversations are read with the first half of the matches and written with the other half, so that the
-- sending (tens of thousands of messages) does not grow the conversations that are read.
local function reader()
  return member + math.random(1, math.floor(matches / 2))
end

local function writer()
  return member + math.floor(matches / 2) + math.random(1, matches - math.floor(matches / 2))
end

-- A request as the signed-in app sends it: with the session cookie.
local function format(method, path, headers, body)
  headers = headers or {}
  headers["Cookie"] = session
  return wrk.format(method, path, headers, body)
end

local requests = {
  signin = function()
    return format("GET", "/php/tarvik_login.php?email=" .. encode(email) .. "&password=" .. encode(password))
  end,
  flood = function()
    counter = counter + 1
    return format("GET", "/php/tarvik_login.php?email=" .. encode(email) .. "&password=feil" .. counter)
  end,
  matches = function()
    return format("GET", "/php/getMyMatches.php?userid=" .. member)
  end,
  chat = function()
    return format("GET", "/php/getChatMessages.php?fromid=" .. member .. "&toid=" .. reader() .. "&matchid=")
  end,
  send = function()
    counter = counter + 1
    local body = "fromid=" .. member .. "&toid=" .. writer() .. "&message=" .. encode("Hei " .. counter)
    return format("POST", "/php/sendMessage.php",
      { ["Content-Type"] = "application/x-www-form-urlencoded" }, body)
  end,
  users = function()
    return format("GET", "/php/getAllUsers.php")
  end,
}

-- The mix, per 1,000 requests: what the app sends while members match and chat.
local mix = { { "matches", 450 }, { "chat", 400 }, { "send", 147 }, { "users", 2 }, { "signin", 1 } }

function request()
  if mode ~= "mix" then
    return requests[mode]()
  end
  local pick = math.random(1, 1000)
  for _, entry in ipairs(mix) do
    pick = pick - entry[2]
    if pick <= 0 then
      return requests[entry[1]]()
    end
  end
  return requests.matches()
end

local pace = tonumber(os.getenv("PACE_MS") or "")
if pace then
  function delay()
    return pace
  end
end

function done(summary, latency, requests)
  local errors = summary.errors
  io.write(string.format("   requests %d, %.0f/s; p50 %.2f ms, p99 %.2f ms, max %.2f ms; errors: connect %d, read %d, write %d, timeout %d, status %d\n",
    summary.requests, summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000,
    errors.connect, errors.read, errors.write, errors.timeout, errors.status))
end
