#!/usr/bin/env python3
# The three-way merge against `git merge-file -p` on random source-like cases (repeated blank
# lines, braces and returns; edits apart, anywhere, on one side, at one place; some files with
# CR LF, some lines with CR LF, some without a final line end).
#   merge_vs_git.py LINES CASES FIRST_SEED OPTIONS DRIVER WORKDIR
# DRIVER is build-release/bench/merge_driver; OPTIONS as it takes them (0: the defaults). Prints the
# counts: clean and byte-identical to git, conflicts where git has them (and any of those that lost
# a line a side added), extra conflicts, wrong merges (clean on both, other bytes) and missed
# conflicts; then the seeds of the faulty cases, whose files stay in WORKDIR.
import random, subprocess, sys, os, collections, shutil
COMMON = ["", "", "", "}", "}", "{", "    return 0;", "    }", "        break;", "    {", "#endif", "  return nullptr;", "        }"]
def uline(r):
    k = r.randrange(6)
    n = r.randrange(100000)
    return ["int v%d = f(%d);" % (n, n % 97), "    x%d += y;" % n, "void fn%d(int a) {" % n,
            "    if (p%d) {" % n, "// note %d" % n, "    call%d();" % n][k]
def genbase(r, n):
    out = []
    for _ in range(n):
        out.append(r.choice(COMMON) if r.random() < 0.35 else uline(r))
    return out
def newlines(r, k):
    return [r.choice(COMMON) if r.random() < 0.3 else uline(r) for _ in range(k)]
def edit(r, lines, nedits, region=None):
    L = list(lines)
    for _ in range(nedits):
        if not L: L = newlines(r, 3); continue
        if region is not None:
            lo, hi = region
            lo = min(lo, len(L) - 1); hi = min(max(hi, lo + 1), len(L))
            p = r.randrange(lo, hi)
        else:
            p = r.randrange(len(L))
        op = r.random()
        k = r.randint(1, 4)
        if op < 0.3:
            L[p:p+k] = newlines(r, r.randint(1, k))          # change
        elif op < 0.5:
            del L[p:p+k]                                      # delete
        elif op < 0.75:
            L[p:p] = newlines(r, k)                           # insert
        elif op < 0.9:
            blk = L[p:p+k]; del L[p:p+k]                       # move
            q = r.randrange(len(L) + 1); L[q:q] = blk
        else:
            L[p:p] = [r.choice(COMMON) for _ in range(k)]     # insert repeated lines
    return L
def render(lines, crlf, final):
    eol = "\r\n" if crlf else "\n"
    s = eol.join(lines)
    if lines and final: s += eol
    return s.encode()
def render_mixed(r, lines, final):
    out = []
    for i, l in enumerate(lines):
        last = i == len(lines) - 1
        out.append(l + ("" if (last and not final) else ("\r\n" if r.random() < 0.1 else "\n")))
    return "".join(out).encode()
def mk(seed, n):
    r = random.Random(seed)
    base = genbase(r, n)
    mode = r.random()
    ne = max(1, n // 60)
    if mode < 0.4:   # apart
        A = edit(r, base, r.randint(1, ne), (0, n // 2)); B = edit(r, base, r.randint(1, ne), (n // 2, n))
    elif mode < 0.7: # anywhere
        A = edit(r, base, r.randint(1, ne)); B = edit(r, base, r.randint(1, ne))
    elif mode < 0.85: # one side
        A = edit(r, base, r.randint(1, ne)); B = list(base)
        if r.random() < .5: A, B = B, A
    else:            # same place
        c = r.randrange(n); A = edit(r, base, 1, (c, c + 3)); B = edit(r, base, 1, (c, c + 3))
    crlf = r.random() < 0.15
    fin = [r.random() > 0.1 for _ in range(3)]
    if r.random() < 0.08:
        files = [render(base, crlf, fin[0]), render_mixed(r, A, fin[1]), render(B, crlf, fin[2])]
    else:
        files = [render(x, crlf, f) for x, f in zip((base, A, B), fin)]
    return files
def main():
    global DRV, W
    DRV = sys.argv[5]; W = sys.argv[6]
    n = int(sys.argv[1]); count = int(sys.argv[2]); seed0 = int(sys.argv[3]) if len(sys.argv) > 3 else 0; opts = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    os.makedirs(W, exist_ok=True)
    stats = collections.Counter(); bad = []
    drv = subprocess.Popen([DRV], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    for i in range(count):
        seed = seed0 + i
        base, A, B = mk(seed, n)
        d = f"{W}/{n}-{seed}-{opts}"; os.makedirs(d, exist_ok=True)
        for name, data in (("base", base), ("a", A), ("b", B)):
            open(f"{d}/{name}", "wb").write(data)
        g = subprocess.run(["git", "merge-file", "-p", f"{d}/a", f"{d}/base", f"{d}/b"], capture_output=True)
        drv.stdin.write(f"{d}/base {d}/a {d}/b {d}/out {opts}\n"); drv.stdin.flush()
        res = drv.stdout.readline().split()
        if res[0] != "conflicts":
            stats["build failed"] += 1; bad.append((seed, "fail")); continue
        ours = open(f"{d}/out", "rb").read(); nc = int(res[1])
        gc = g.returncode
        if gc == 0 and nc == 0:
            if ours == g.stdout: stats["clean identical"] += 1
            else: stats["WRONG MERGE"] += 1; bad.append((seed, "wrong"))
        elif gc > 0 and nc > 0:
            stats["both conflict"] += 1
            # lost-line check: every line a side added beyond base count is kept
            cb = collections.Counter(base.splitlines(True)); co = collections.Counter(ours.splitlines(True))
            for side in (A, B):
                sl = side.splitlines(True)
                if sl and not sl[-1].endswith(b"\n"):
                    t = sl[-1]
                    if t not in co: sl[-1] = next((x for x in co if x.rstrip(b"\r\n") == t), t)
                for l, c in collections.Counter(sl).items():
                    if co[l] < c - cb[l]:
                        stats["conflict but lost line"] += 1; bad.append((seed, "lost")); break
        elif gc == 0:
            stats["extra conflict"] += 1; bad.append((seed, "extra"))
        else:
            stats["MISSED CONFLICT"] += 1; bad.append((seed, "missed"))
        if ours == g.stdout and nc == 0:
            shutil.rmtree(d)
    drv.stdin.close(); drv.wait()
    print(n, count, dict(stats))
    print([b for b in bad if b[1] != "extra"][:40])
    print("extra:", [b[0] for b in bad if b[1] == "extra"][:40])
main()
