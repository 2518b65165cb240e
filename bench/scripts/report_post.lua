-- wrk: each request a report card's post as the app sends it, each from its own pupil id.
-- G6_DELAY_MS, when set, waits that long before each request of a connection (a steady rate).
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"

local values = {}
for i = 1, 92 do values[i] = tostring((i * 7) % 5) end
local kar = table.concat(values, ",")
local counter = 0
local pause = tonumber(os.getenv("G6_DELAY_MS") or "0")

setup = function(thread)
  thread:set("base", 10000000 + math.random(0, 8999) * 1000)
end

request = function()
  counter = counter + 1
  return wrk.format(nil, "/sendkarnameh.php", nil,
                    "id1=" .. (base + counter) .. "&kar1=" .. kar .. "&grade1=grd06")
end

delay = function()
  return pause
end

done = function(summary, latency, requests)
  io.write(string.format("g6 requests=%d seconds=%.3f non2xx=%d errors=%d p50=%.2f p99=%.2f\n",
    summary.requests, summary.duration / 1e6, summary.errors.status,
    summary.errors.connect + summary.errors.read + summary.errors.write + summary.errors.timeout,
    latency:percentile(50) / 1000, latency:percentile(99) / 1000))
end
