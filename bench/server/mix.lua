-- wrk script: the app's traffic against one server, optionally paced.
--   [RATE=1000 THREADS=2] wrk -t2 … -s mix.lua <url> -- MEMBER MATCHES EMAIL PASSWORD MODE SESSION
-- MEMBER: the benchmark member (its matches are the MATCHES members after it); EMAIL/PASSWORD sign in;
-- MODE: mix, signin, matches, chat, send, users, candidates (the first page of a search from anywhere in the
-- generated members' area), flood (sign-ins with a wrong password);
-- SESSION: the benchmark member's session cookie ("vakomatch_session=…"), carried by every request.
-- RATE in the environment: requests a second in all, sent on a fixed schedule whatever the answers' latency
-- (THREADS: wrk's -t, default 2); without it each connection sends its next request as soon as it may.
local member, matches, email, password, mode, session
local counter = 0
-- Sign-ins this thread sent (reported at the end).
signins = 0

local threads = {}
function setup(thread)
  table.insert(threads, thread)
end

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
    signins = signins + 1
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
  candidates = function()
    -- Anywhere within about 20 km of the centre of Oslo, where the generated members live.
    local lat = 59.9139 + (math.random() - 0.5) * 0.36
    local lon = 10.7522 + (math.random() - 0.5) * 0.72
    return format("GET", string.format("/php/getCandidates.php?userid=%d&lat=%.6f&lon=%.6f&sex=jente" ..
      "&distance=50.000000&kull=Alle&school=Alle%%20skoler&limit=20&cursor=", member, lat, lon))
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

local rate = tonumber(os.getenv("RATE") or "")
if rate then
  local ffi = require("ffi")
  ffi.cdef [[
    typedef struct { long tv_sec; long tv_nsec; } mix_timespec;
    int clock_gettime(int clock, mix_timespec *time);
  ]]
  local now = ffi.new("mix_timespec")
  local function milliseconds()
    ffi.C.clock_gettime(1, now) -- CLOCK_MONOTONIC
    return tonumber(now.tv_sec) * 1000 + tonumber(now.tv_nsec) / 1e6
  end
  -- Each thread sends its share on slots spaced evenly; a connection that comes back from an answer waits
  -- for the next free slot. Slots missed while the thread was busy (reading a long answer) are sent at once
  -- after it, so the rate holds as long as some connection is free.
  local interval = 1000 / (rate / (tonumber(os.getenv("THREADS") or "") or 2))
  local nextSlot = nil
  function delay()
    local current = milliseconds()
    nextSlot = nextSlot or current
    local wait = math.max(nextSlot - current, 0)
    nextSlot = nextSlot + interval
    return math.floor(wait)
  end
end

function done(summary, latency, requests)
  local errors = summary.errors
  local sent = 0
  for _, thread in ipairs(threads) do
    sent = sent + (tonumber(thread:get("signins")) or 0)
  end
  io.write(string.format("   requests %d, %.0f/s; p50 %.2f ms, p99 %.2f ms, max %.2f ms; errors: connect %d, read %d, write %d, timeout %d, status %d\n",
    summary.requests, summary.requests / (summary.duration / 1e6),
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, latency.max / 1000,
    errors.connect, errors.read, errors.write, errors.timeout, errors.status))
  if sent > 0 then
    io.write(string.format("   sign-ins sent: %d\n", sent))
  end
end
