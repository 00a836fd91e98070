#pragma once
// The 50-line script workload (helpers, loops, lists, maps and strings) that the script benchmark
// times against Lua and the script tests run again and again. With the global value = 1.5 it
// sets _val to kScriptWorkloadValue.
namespace QvTest {

inline constexpr const char* kScriptWorkload = R"(// 50-line workload: helpers, loops, lists, maps and strings
clamp01 = function(x)
  if x < 0 then return 0
  if x > 1 then return 1
  return x
end function
lerp = function(a, b, t)
  return a + (b - a) * clamp01(t)
end function
smoothstep = function(t)
  t = clamp01(t)
  return t * t * (3 - 2 * t)
end function
points = []
for i in range(0, 15)
  p = {}
  p.x = cos(i * 0.4) * 10
  p.y = sin(i * 0.4) * 10
  points.push p
end for
total = 0
for p in points
  total = total + sqrt(p.x * p.x + p.y * p.y)
end for
acc = 0
i = 0
while i < 40
  t = i / 40
  acc = acc + lerp(0, 100, smoothstep(t))
  if i % 10 == 0 then acc = acc - 1
  i = i + 1
end while
words = ["alpha", "beta", "gamma", "delta"]
label = ""
for w in words
  label = label + w[0].upper
end for
counts = {}
for w in words
  k = str(len(w))
  if counts.hasIndex(k) then
    counts[k] = counts[k] + 1
  else
    counts[k] = 1
  end if
end for
fib = function(n)
  a = 0; b = 1
  for j in range(1, n)
    c = a + b; a = b; b = c
  end for
  return a
end function
_val = total + acc + fib(20) + len(label) + counts["5"] + value
)";

inline constexpr double kScriptWorkloadValue = 8879.5;

} // namespace QvTest
