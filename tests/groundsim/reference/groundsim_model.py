#!/usr/bin/env python3
"""Reference model of groundsim, written independently of the C++ program.

Reads one input deck (the file the program calls "DATA"), runs the problem
loop exactly as groundsim does, writes to standard output the bytes that
"ACCRES" should hold at the end of the run, and writes to standard error one
line saying how the run should end:

    end: status 0
    end: stop 1
    end: fatal <N> <catalogue text>
    end: math M<number> <function> <kind>

Usage:
    python3 groundsim_model.py DECK > EXPECTED.ACCRES
    python3 groundsim_model.py --self-check

Every floating-point operation is written in the order and grouping of the
program's arithmetic (a + b + c is (a + b) + c); Python floats are IEEE
doubles and the math module calls the platform library, so the results are
expected to agree bit for bit.  Arrays are indexed from 1, with index 0
unused, and are checked against their capacities as the program checks them.
"""

import math
import sys

# ---------------------------------------------------------------------------
# Constants (single-precision values widened to double, where so noted)
# ---------------------------------------------------------------------------

FSTEP = 0.10000000149011612          # 0.1 in single precision
TWO_PI_GRID = 6.283199787139893      # 6.2832 in single precision (grid, phases)
WMAX_FACTOR = 2.0000000149011612     # 1 + 5 * 0.2 with 0.2 in single precision
NACCG_ROUND = 1.0000009536743164     # 1.000001 in single precision
OVERRIDE_TOL = 0.00019999999494757503  # 0.0002 in single precision
G_CM = 981.0

SVGW_P = 0.36800000071525574         # 0.368 in single precision
SVGW_PI1 = 3.141590118408203         # 3.14159 in single precision
SVGW_PI2 = 6.283185005187988         # 6.283185 in single precision
SVGW_FLOOR = 0.009999999776482582    # 0.01 in single precision

RND_SCALE = 1000000.0
RND_MULT = 9821.0
RND_INCR = 0.21132700145244598       # 0.211327 in single precision

SPECT_TWO_PI = 6.2831854820251465    # 2 pi in single precision
SPECT_TMIN = 0.0010000000474974513   # 0.001 in single precision
SPECT_TOL = 9.999999747378752e-06    # 0.00001 in single precision

CAP_DAMP, CAP_PER, CAP_RESP, CAP_SDF = 10, 300, 1010, 300
CAP_FREQ, CAP_ACC = 1500, 8001
INT32_MIN = -2147483648

# ---------------------------------------------------------------------------
# Ends of the run
# ---------------------------------------------------------------------------

CATALOGUE = {
    24: "end-of-file during read, unit %d, file %s",
    64: "input conversion error, unit %d, file %s",
    161: "Program Exception - array bounds exceeded",
    696: "Real zero raised to negative power",
}


class RunEnd(Exception):
    """The run ends: kind is 'stop', 'fatal' or 'math'."""

    def __init__(self, kind, code=0, detail=""):
        super().__init__(kind)
        self.kind, self.code, self.detail = kind, code, detail

    def describe(self):
        if self.kind == "stop":
            return "end: status 0" if self.code == 0 else "end: stop %d" % self.code
        if self.kind == "fatal":
            text = CATALOGUE.get(self.code, "")
            if "%d" in text:
                text = text % (5, "DATA")
            return "end: fatal %d %s" % (self.code, text)
        return "end: math M%d %s" % (self.code, self.detail)


def stopRun(code=0):
    raise RunEnd("stop", code)


def reportFatal(n):
    raise RunEnd("fatal", n)


def boundsExceeded():
    reportFatal(161)


def mathError(number, name, kind):
    raise RunEnd("math", number, "%s %s" % (name, kind))


class Array1:
    """Fixed-capacity array indexed from 1; an index outside 1..cap is message 161."""

    __slots__ = ("cap", "v")

    def __init__(self, cap):
        self.cap = cap
        self.v = [0.0] * (cap + 1)

    def __getitem__(self, i):
        if i < 1 or i > self.cap:
            boundsExceeded()
        return self.v[i]

    def __setitem__(self, i, x):
        if i < 1 or i > self.cap:
            boundsExceeded()
        self.v[i] = x


# ---------------------------------------------------------------------------
# Arithmetic helpers: IEEE division, checked elementary functions, numerics
# ---------------------------------------------------------------------------

def fdiv(a, b):
    """a / b with the masked IEEE result for a zero divisor."""
    if b == 0.0:
        if a == 0.0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return a / b


def mSqrt(x):
    if math.isnan(x) or x < 0.0:
        mathError(6201, "sqrt", "DOMAIN")
    return math.sqrt(x)


def _logCheck(x, name):
    if math.isnan(x) or x < 0.0:
        mathError(6201, name, "DOMAIN")
    if x == 0.0:
        mathError(6202, name, "SING")


def mLog(x):
    _logCheck(x, "log")
    return math.log(x)


def mLog10(x):
    _logCheck(x, "log10")
    return math.log10(x)


def mExp(x):
    if math.isnan(x):
        return x
    try:
        return math.exp(x)
    except OverflowError:
        mathError(6203, "exp", "OVERFLOW")


def mSin(x):
    if math.isnan(x) or math.isinf(x):
        mathError(6201, "sin", "DOMAIN")
    return math.sin(x)


def mCos(x):
    if math.isnan(x) or math.isinf(x):
        mathError(6201, "cos", "DOMAIN")
    return math.cos(x)


def mPow(x, y):
    try:
        return math.pow(x, y)
    except OverflowError:
        mathError(6203, "**", "OVERFLOW")
    except ValueError:
        mathError(6201, "**", "DOMAIN")


def truncWhole(x):
    if math.isnan(x) or math.isinf(x):
        return x
    return float(math.trunc(x))


def toInt32(x):
    """Cut toward zero; NaN or out of the 32-bit range gives INT32_MIN."""
    if math.isnan(x) or math.isinf(x):
        return INT32_MIN
    t = math.trunc(x)
    if t < INT32_MIN or t > 2147483647:
        return INT32_MIN
    return t


def roundHalfAway(x):
    """Halves away from zero; a NaN matches none of the cases and is kept."""
    if x > 0.0:
        return truncWhole(x + 0.5)
    if x < 0.0:
        return truncWhole(x - 0.5)
    if x == 0.0:
        return 0.0
    return x


def powInt(x, n):
    if n == 0:
        return 1.0
    if x == 0.0 and n < 0:
        reportFatal(696)
    if n < 0:
        x = fdiv(1.0, x)
        n = -n
    r = 1.0
    while True:
        if n % 2 == 1:
            r = r * x
        n = n // 2
        if n == 0:
            break
        x = x * x
    return r


# ---------------------------------------------------------------------------
# Fixed-column record reading (the deck)
# ---------------------------------------------------------------------------

def parseLayout(text):
    """'(I5,6F10.4,I5)' -> list of (code, width, decimals); no groups needed."""
    out = []
    for part in text.strip("()").split(","):
        i = 0
        while i < len(part) and part[i].isdigit():
            i += 1
        rep = int(part[:i]) if i else 1
        rest = part[i:]
        if rest == "X":
            out.append(("X", rep, 0))
            continue
        code = rest[0]
        if "." in rest:
            w, d = rest[1:].split(".")
            elem = (code, int(w), int(d))
        else:
            elem = (code, int(rest[1:]), 0)
        out.extend([elem] * rep)
    return out


L_TITLE = parseLayout("(20A4)")
L_8G = parseLayout("(8G10.0)")
L_REC3 = parseLayout("(I5,6F10.4,I5)")
L_REC4 = parseLayout("(3F10.4,8I5)")
L_10F8 = parseLayout("(10F8.4)")
L_6F13 = parseLayout("(6F13.3)")
L_2F10 = parseLayout("(2F10.4)")


def conversionError():
    reportFatal(64)


def convertReal(field, d):
    s = field
    i, n = 0, len(s)
    while i < n and s[i] in " \t\v\f\r\n":
        i += 1
    neg = False
    if i < n and s[i] in "+-":
        neg = s[i] == "-"
        i += 1
    word = s[i:].rstrip(" ").lower()
    if word in ("inf", "infinity", "nan"):
        if word == "nan":
            return math.nan
        return -math.inf if neg else math.inf
    digits, p, point, seen = "", None, False, False
    while i < n:
        ch = s[i]
        if ch.isdigit():
            digits += ch
            seen = True
            if point:
                p += 1
        elif ch == "." and not point:
            point, p = True, 0
        elif ch == " ":
            pass
        else:
            break
        i += 1
    e = 0
    if i < n and s[i] in "EeDdQq+-":
        if s[i] in "EeDdQq":
            i += 1
        eneg = False
        while i < n and s[i] == " ":
            i += 1
        if i < n and s[i] in "+-":
            eneg = s[i] == "-"
            i += 1
        edig = ""
        while i < n and (s[i].isdigit() or s[i] == " "):
            if s[i] != " ":
                edig += s[i]
            i += 1
        edig = edig.lstrip("0")
        if len(edig) > 4:
            conversionError()
        e = -int(edig or "0") if eneg else int(edig or "0")
    if s[i:].strip(" ") != "":
        conversionError()
    if p is None:
        p = d
    if digits.strip("0") == "":
        return -0.0 if (neg and "0" in digits) else 0.0
    # Digits after the 27th significant one are dropped, not rounded.
    lead = len(digits) - len(digits.lstrip("0"))
    sig = digits[lead:]
    if len(sig) > 27:
        digits = digits[:lead + 27] + "0" * (len(sig) - 27)
    value = float("%se%d" % (digits, e - p))
    if math.isinf(value):
        conversionError()
    return -value if neg else value


def convertInt(field):
    s = field.lstrip(" ")
    neg = False
    if s[:1] in ("+", "-"):
        neg = s[0] == "-"
        s = s[1:]
    s = s.replace(" ", "")
    if s == "":
        return 0
    if not s.isdigit():
        conversionError()
    v = -int(s) if neg else int(s)
    if v < INT32_MIN or v > 2147483647:
        conversionError()
    return v


class RecordReader:
    def __init__(self, data):
        text = data.decode("latin-1")
        lines = text.split("\n")
        if lines and lines[-1] == "":
            lines.pop()
        self.records = [ln[:-1] if ln.endswith("\r") else ln for ln in lines]
        self.next = 0

    def nextRecord(self):
        if self.next >= len(self.records):
            reportFatal(24)
        rec = self.records[self.next]
        self.next += 1
        return rec

    def read(self, layout, count, kind="r", store=None):
        """One read statement of `count` items of one kind ('r', 'i', 'a').

        store(index, value), when given, receives each item as it is
        transferred (so that a capacity failure happens when the item is due);
        otherwise the values are returned as a list.
        """
        return self.readMixed(layout, [kind] * max(count, 0), store)

    def readMixed(self, layout, kinds, store=None):
        values = []
        rec = self.nextRecord()
        pos, ei = 0, 0
        for idx, kind in enumerate(kinds, start=1):
            while True:
                if ei == len(layout):
                    rec, pos, ei = self.nextRecord(), 0, 0
                    continue
                code, w, d = layout[ei]
                if code == "X":
                    pos += w
                    ei += 1
                    continue
                break
            if store is not None:
                store(idx, None)  # capacity check before the field is taken
            field = rec[pos:pos + w].ljust(w)
            if code != "A" and "," in field:
                cut = field.index(",")
                field = field[:cut]
                pos += cut + 1
            else:
                pos += w
            ei += 1
            if kind == "a":
                value = field
            elif kind == "i":
                value = convertInt(field)
            else:
                value = convertReal(field, d)
            if store is not None:
                store(idx, value)
            else:
                values.append(value)
        return values


# ---------------------------------------------------------------------------
# Fixed-column record writing: (F15.4)
# ---------------------------------------------------------------------------

def formatF(x, w=15, d=4):
    if math.isnan(x):
        text = " NaN"
        return text.ljust(w) if len(text) <= w else "*" * w
    if math.isinf(x):
        text = " -Infinity" if x < 0 else " Infinity"
        return text.ljust(w) if len(text) <= w else "*" * w
    digits = format(abs(x), ".%df" % d)   # correctly rounded, ties to even
    ipart, fpart = digits.split(".")
    ipart = ipart.lstrip("0")
    rounded_zero = ipart == "" and fpart.strip("0") == ""
    sign = "-" if (x < 0.0 and not rounded_zero) else ""
    need = d + 1 + len(ipart) + len(sign)
    if need > w:
        return "*" * w
    body = sign + (ipart if ipart else ("0" if need < w else "")) + "." + fpart
    return body.rjust(w)


# ---------------------------------------------------------------------------
# The problem record and the working data of one motion
# ---------------------------------------------------------------------------

class MotionProblem:
    def __init__(self):
        self.tfirst = self.tlast = self.tshort = self.tlong = 0.0
        self.icase = 0
        self.trise = self.tlevel = self.duration = 0.0
        self.ea = self.ealpha = self.ebeta = 0.0
        self.npow = 0
        self.dt = self.pga = self.seed = 0.0
        self.ndamp = self.ncycle = self.nmotion = 0
        self.nper = self.nresp = self.nsdf = 0
        self.damp = Array1(CAP_DAMP)
        self.xresp, self.yresp = Array1(CAP_RESP), Array1(CAP_RESP)
        self.xsdf, self.ysdf = Array1(CAP_SDF), Array1(CAP_SDF)
        self.tper, self.wgrid = Array1(CAP_PER), Array1(CAP_PER)
        self.rdes, self.gw0, self.gwk = Array1(CAP_PER), Array1(CAP_PER), Array1(CAP_PER)
        self.wmin = self.wmax = self.tstat = 0.0
        self.fstep = 0.0
        self.rnd = 0.0


class MotionState:
    def __init__(self):
        self.nfreq = 0
        self.wk, self.dwk = Array1(CAP_FREQ), Array1(CAP_FREQ)
        self.gk, self.phk = Array1(CAP_FREQ), Array1(CAP_FREQ)
        self.s1 = self.s2 = 0.0
        self.accg = Array1(CAP_ACC)
        self.naccg = 0
        self.erise = self.edecay = 0.0


class ResponseSpectrum:
    """rcal(k, l), damping index fastest, 10 x 300."""

    def __init__(self):
        self.v = Array1(CAP_DAMP * CAP_PER)

    def get(self, k, l):
        if k < 1 or k > CAP_DAMP or l < 1 or l > CAP_PER:
            boundsExceeded()
        return self.v[(l - 1) * CAP_DAMP + k]

    def set(self, k, l, x):
        if k < 1 or k > CAP_DAMP or l < 1 or l > CAP_PER:
            boundsExceeded()
        self.v[(l - 1) * CAP_DAMP + k] = x


# ---------------------------------------------------------------------------
# Target spectrum preparation
# ---------------------------------------------------------------------------

def PLTX2(t1, t2, p, n):
    d = fdiv(mLog10(fdiv(t2, t1)), float(n - 1))
    p[1] = t1
    for i in range(2, n):
        x = d * float(i - 1)
        p[i] = mPow(10.0, x) * t1
    p[n] = t2


def POLATE(n, m, x, y, u, v):
    if x[1] - u[1] > 0.0 or x[n] - u[m] < 0.0:
        stopRun(1)
    j = 1
    for i in range(1, m + 1):
        while u[i] - x[j] > 0.0:
            j += 1
            if j > n:
                boundsExceeded()
        if u[i] - x[j] == 0.0:
            v[i] = y[j]
        else:
            j -= 1
            if j < 1:
                boundsExceeded()
            a = mLog(u[i]) - mLog(x[j])
            b = (mLog(y[j + 1]) - mLog(y[j])) * a
            c = fdiv(b, mLog(x[j + 1]) - mLog(x[j]))
            v[i] = mExp(mLog(y[j]) + c)


def buildFrequencyGrid(pb):
    for i in range(1, pb.nper + 1):
        pb.wgrid[pb.nper - i + 1] = fdiv(TWO_PI_GRID, pb.tper[i])


def setFrequencyRange(pb):
    if pb.tshort == 0.0:
        pb.tshort = pb.tfirst
    if pb.tlong == 0.0:
        pb.tlong = pb.tlast
    whigh = fdiv(TWO_PI_GRID, pb.tshort)
    wlow = fdiv(TWO_PI_GRID, pb.tlong)
    pb.wmax = WMAX_FACTOR * whigh
    pb.wmin = 0.5 * wlow


# ---------------------------------------------------------------------------
# Initial spectral density
# ---------------------------------------------------------------------------

def SVGW(n, w, g, r, td, zeta, p):
    S = 0.0
    for i in range(1, n + 1):
        wi = w[i]
        ri = r[n - i + 1]
        x = ((zeta * 2.0) * wi) * td
        e = 1.0 if x > 50.0 else 1.0 - mExp(-x)
        zs = fdiv(zeta, e)
        q = mSqrt(fdiv(zs * 4.0, SVGW_PI1))
        nz = -fdiv(wi * td, mLog(p) * SVGW_PI2)
        r1 = mSqrt(2.0 * mLog(2.0 * nz))
        y = -(mSqrt(SVGW_PI1 / 2.0) * (r1 * q))
        z = (1.0 - mExp(y)) * (2.0 * nz)
        pf = mSqrt(2.0 * mLog(z))
        u = fdiv(ri * wi, pf)
        gi = fdiv(zs * 4.0, SVGW_PI1 * wi) * (u * u - S)
        if gi <= SVGW_FLOOR:
            gi = SVGW_FLOOR
        g[i] = gi
        if i == 1:
            S = (wi * 0.5) * g[1]
        else:
            S = (wi - w[i - 1]) * g[i] + S
    M0 = M1 = M2 = 0.0
    for i in range(2, n + 1):
        gbar = (g[i] + g[i - 1]) / 2.0
        dw = w[i] - w[i - 1]
        if g[i] - g[i - 1] < 0.0:
            a, b = g[i], g[i - 1]
            xc = fdiv(((b * 2.0) + a) * dw, (a + b) * 3.0)
            wc = w[i] - xc
        else:
            a, b = g[i - 1], g[i]
            xc = fdiv(((b * 2.0) + a) * dw, (a + b) * 3.0)
            wc = xc + w[i - 1]
        m = gbar * dw
        M0 = m + M0
        M1 = (wc * m) + M1
        M2 = ((wc * wc) * m) + M2
    mSqrt(fdiv(M2, M0))
    spread = 1.0 - fdiv(M1 * M1, M2 * M0)
    if spread < 0.0:
        spread = 0.0   # a rounding below zero is not a failure
    mSqrt(spread)
    return M0


def initialDensity(pb, rd):
    if pb.nsdf == 0:
        pb.tstat = (pb.duration + pb.tlevel) / 2.0
        M0 = SVGW(pb.nper, pb.wgrid, pb.gw0, pb.rdes, pb.tstat, pb.damp[1], SVGW_P)
        mSqrt(M0)
    elif pb.nsdf > 0:
        readPairs(rd, pb.nsdf, pb.xsdf, pb.ysdf)
        POLATE(pb.nsdf, pb.nper, pb.xsdf, pb.ysdf, pb.wgrid, pb.gwk)
        for i in range(1, pb.nper + 1):
            pb.gw0[i] = pb.gwk[i]
    else:
        for i in range(1, pb.nper + 1):
            pb.gw0[i] = pb.gwk[i]


# ---------------------------------------------------------------------------
# Random phase angles
# ---------------------------------------------------------------------------

def nextRandom(pb):
    x = pb.rnd
    t = x * RND_SCALE
    m = toInt32(roundHalfAway(t))
    x = float(m) / RND_SCALE
    x = x * RND_MULT
    x = x + RND_INCR
    x = x - truncWhole(x)
    pb.rnd = x
    return x


def drawPhases(pb, st, nfreq):
    for k in range(1, nfreq + 1):
        st.phk[k] = nextRandom(pb) * TWO_PI_GRID


# ---------------------------------------------------------------------------
# Motion synthesis and envelope
# ---------------------------------------------------------------------------

def _searchForward(x, n, xtab, ytab, k):
    """Forward search from k shared by DUMMY and DUMMX: returns (y, k, None)
    when x is above the table, on a node (or unordered) or below the first
    node, and (None, k, i) when x lies strictly between xtab[i-1] and xtab[i]."""
    i = k
    while True:
        diff = x - xtab[i]
        if diff > 0.0:
            i += 1
            if i > n:
                return ytab[n], k, None
            continue
        if not diff < 0.0:        # equal or unordered
            return ytab[i], i, None
        if i - 1 <= 0:
            return ytab[1], 1, None
        return None, i - 1, i


def DUMMY(x, n, xtab, ytab, k):
    """Linear interpolation; returns (y, k)."""
    y, k, i = _searchForward(x, n, xtab, ytab, k)
    if i is None:
        return y, k
    q = fdiv(ytab[i] - ytab[i - 1], xtab[i] - xtab[i - 1])
    return (x - xtab[i - 1]) * q + ytab[i - 1], k


def DUMMX(x, n, xtab, ytab, k):
    """Nearest table node; returns (y, k)."""
    y, k, i = _searchForward(x, n, xtab, ytab, k)
    if i is None:
        return y, k
    c = (xtab[i] + xtab[i - 1]) / 2.0
    if not (x - c <= 0.0):    # above the midpoint, or unordered
        return ytab[i], k
    return ytab[i - 1], k


def buildComponents(pb, st):
    w = pb.wmin
    k = 1
    st.nfreq = 0
    S1 = S2 = 0.0
    while True:
        dw = pb.fstep * w
        w = w + dw
        g, k = DUMMY(w, pb.nper, pb.wgrid, pb.gwk, k)
        st.nfreq += 1
        st.gk[st.nfreq] = g
        st.wk[st.nfreq] = w
        st.dwk[st.nfreq] = dw
        S1 = (dw * g) + S1
        S2 = (((dw * g) * w) * w) + S2
        if not (w < pb.wmax):
            break
    st.s1, st.s2 = S1, S2


def componentDensities(pb, st):
    k = 1
    for j in range(1, st.nfreq + 1):
        g, k = DUMMX(st.wk[j], pb.nper, pb.wgrid, pb.gwk, k)
        st.gk[j] = g


def recordLength(pb):
    return toInt32(fdiv(pb.duration, pb.dt) + NACCG_ROUND)


def synthesizeMotion(pb, st, firstCycle, drawPhasesNow=None):
    for j in range(1, st.nfreq + 1):
        st.gk[j] = (st.gk[j] * st.dwk[j]) * 2.0
    if firstCycle:
        mSqrt(fdiv(st.s2, st.s1))
        if drawPhasesNow is not None:
            drawPhasesNow()
    st.naccg = recordLength(pb)
    acc = st.accg
    for n in range(1, st.naccg + 1):
        acc[n] = 0.0
    threshold = 1000
    dt = pb.dt
    for j in range(1, st.nfreq + 1):
        a = mSqrt(abs(st.gk[j]))
        theta = dt * st.wk[j]
        sth, cth = mSin(theta), mCos(theta)
        sph, cph = mSin(st.phk[j]), mCos(st.phk[j])
        s = sth * cph + cth * sph
        c = cth * cph - sth * sph
        if st.naccg >= 2:
            acc[2] = a * s + acc[2]
        for n in range(3, st.naccg + 1):
            if n < threshold:
                s, c = s * cth + c * sth, c * cth - s * sth
            else:
                threshold += 1000
                arg = float(n - 1) * theta + st.phk[j]
                s = mSin(arg)
                c = mCos(arg)
            acc[n] = a * s + acc[n]


def applyEnvelope(pb, st, firstCycle):
    if firstCycle:
        if pb.icase <= 2 and not (pb.trise > 0.0):
            pb.trise = pb.duration * 0.25
            pb.tlevel = 0.0
        if pb.icase <= 1:
            st.erise = 0.5
            st.edecay = 0.0
        else:
            st.erise = fdiv(1.0, pb.trise)
            st.edecay = -fdiv(1.0, (pb.duration - pb.trise) - pb.tlevel)
    acc = st.accg
    for n in range(2, st.naccg + 1):
        t = float(n - 1) * pb.dt
        if pb.icase == 3:
            e = (mExp(-(pb.ealpha * t)) - mExp(-(pb.ebeta * t))) * pb.ea
        elif pb.icase == 4:
            if t < pb.trise:
                e = powInt(fdiv(t, pb.trise), pb.npow)
            elif (t - pb.tlevel) - pb.trise < 0.0:
                e = 1.0
            else:
                e = mExp(-(((t - pb.tlevel) - pb.trise) * pb.ealpha))
        elif pb.icase <= 1:
            e = st.erise * t if t <= 2.0 else 1.0
        else:
            if t <= pb.trise:
                e = st.erise * t
            elif (t - pb.trise) - pb.tlevel <= 0.0:
                e = 1.0
            else:
                e = ((t - pb.trise) - pb.tlevel) * st.edecay + 1.0
        acc[n] = e * acc[n]


# ---------------------------------------------------------------------------
# Baseline correction and peak scaling
# ---------------------------------------------------------------------------

def baselineCoefficients(pb, st):
    dt = pb.dt
    tau = -(dt * 0.5)
    v = 0.0
    S1 = S2 = S3 = 0.0
    for n in range(1, st.naccg + 1):
        v = dt * st.accg[n] + v
        tau = tau + dt
        S1 = v * tau + S1
        S2 = (v * tau) * tau + S2
        S3 = ((v * tau) * tau) * tau + S3
    T = tau
    I1 = fdiv(S1 * dt, (T * T) * T)
    I2 = fdiv(S2 * dt, ((T * T) * T) * T)
    I3 = fdiv(S3 * dt, (((T * T) * T) * T) * T)
    c0 = I3 * 630 + (I1 * 300 - I2 * 900)
    c1 = fdiv((-(I1 * 1800) + I2 * 5760) - I3 * 4200, T)
    c2 = fdiv(I3 * 4725 + (I1 * 1890 - I2 * 6300), T * T)
    return c0, c1, c2


def correctBaseline(pb, st):
    c0, c1, c2 = baselineCoefficients(pb, st)
    for n in range(1, st.naccg + 1):
        t = float(n - 1) * pb.dt
        st.accg[n] = ((st.accg[n] - c0) - c1 * t) - (c2 * t) * t


def scaleToPeak(pb, st):
    if st.naccg < 1:
        return                      # an empty record is left alone
    p = abs(st.accg[1])
    k = 1
    for n in range(2, st.naccg + 1):
        if abs(st.accg[n]) > p:
            p = abs(st.accg[n])
            k = n
    if p == 0.0:
        return                      # an all-zero record stays all zero
    r = abs(fdiv(p, pb.pga))
    if r > 1.0:
        for n in range(1, st.naccg + 1):
            if abs(st.accg[n]) - pb.pga > 0.0:
                st.accg[n] = fdiv(st.accg[n], r)
    else:
        st.accg[k] = fdiv(st.accg[k], r)


# ---------------------------------------------------------------------------
# Response spectrum
# ---------------------------------------------------------------------------

def PCN04(zeta, w, h):
    zw = zeta * w
    E = mExp(-(zw * h))
    wd = w * mSqrt(1.0 - zeta * zeta)
    S = mSin(wd * h)
    C = mCos(wd * h)
    w2 = w * w
    F = E * (wd * S + zw * C)
    p = fdiv(2.0 * (zeta * zeta) - 1.0, w2)
    q = fdiv(2.0 * zeta, w2 * w)
    A11 = E * (fdiv(zw * S, wd) + C)
    A12 = fdiv(E * S, wd)
    A21 = fdiv((-E * w2) * S, wd)
    A22 = E * (C - fdiv(zw * S, wd))
    zow = fdiv(zeta, w)
    B11 = ((fdiv((q - fdiv((p * E) * S, wd)) - (q * E) * C, h)
            - fdiv((zow * E) * S, wd)) - fdiv(E * C, w2))
    B12 = fdiv((fdiv((p * E) * S, wd) + (q * E) * C) - q, h) + fdiv(1.0, w2)
    B21 = (fdiv((-p * A22 + q * F) - fdiv(1.0, w2), h) - zow * A22) + fdiv(F, w2)
    B22 = fdiv((p * A22 - q * F) + fdiv(1.0, w2), h)
    return (A11, A12, A21, A22), (B11, B12, B21, B22)


def oscillatorSteps(T, dt):
    """Sub-steps per sample interval, sub-step length and tail length of SPECT."""
    nsub = toInt32((fdiv(dt, T / 10) + 1) - SPECT_TOL)
    h = fdiv(dt, float(nsub))
    ntail = toInt32(fdiv(T * 2, h) + SPECT_TOL)
    return nsub, h, ntail


def SPECT(rcal, accg, naccg, dt, tper, nper, damp, ndc):
    def ground(i):
        # Beyond the record the ground is at rest; those samples are never stored.
        return accg[i] if i <= naccg else 0.0

    for k in range(1, ndc + 1):
        zeta = damp[k]
        for l in range(1, nper + 1):
            T = tper[l]
            if T < SPECT_TMIN:
                T = SPECT_TMIN
            wn = SPECT_TWO_PI / T
            nsub, h, ntail = oscillatorSteps(T, dt)
            (A11, A12, A21, A22), (B11, B12, B21, B22) = PCN04(zeta, wn, h)
            x = v = dmax = 0.0
            fsub = float(nsub)
            last = max(naccg + ntail - 1, 1)
            for m in range(1, last + 1):
                am = ground(m)
                da = fdiv(ground(m + 1) - am, fsub)
                for s in range(1, nsub + 1):
                    a0 = float(s - 1) * da + am
                    a1 = float(s) * da + am
                    xn = ((A11 * x + A12 * v) - B11 * a0) - B12 * a1
                    vn = ((A21 * x + A22 * v) - B21 * a0) - B22 * a1
                    if abs(xn) > abs(dmax):
                        dmax = xn
                    x, v = xn, vn
            rcal.set(k, l, wn * dmax)


# ---------------------------------------------------------------------------
# Spectrum-matching iteration and output
# ---------------------------------------------------------------------------

def correctDensity(pb, rcal):
    for i in range(1, pb.nper + 1):
        computed = rcal.get(1, i)
        if computed == 0.0:
            continue                # no spectrum to compare with: keep the density
        r = pb.rdes[i] / computed
        j = pb.nper - i + 1
        pb.gwk[j] = (r * pb.gwk[j]) * r


def writeMotion(st, out):
    for n in range(1, st.naccg + 1):
        out.append(formatF(st.accg[n]) + "\r\n")


def recordTooLong(pb, st):
    m = float(st.naccg) + fdiv(pb.tper[pb.nper] * 2.0, pb.dt)
    if not math.isnan(m) and m >= 2147483648.0:
        return True
    return toInt32(m) >= 8000


def matchMotion(pb, st, rcal, out):
    """Returns True when the motion is completed, False when abandoned."""
    for j in range(1, pb.nper + 1):
        pb.gwk[j] = pb.gw0[j]
    buildComponents(pb, st)
    for cycle in range(1, pb.ncycle + 1):
        first = cycle == 1
        if not first:
            componentDensities(pb, st)
        synthesizeMotion(pb, st, first,
                         (lambda: drawPhases(pb, st, st.nfreq)) if first else None)
        applyEnvelope(pb, st, first)
        correctBaseline(pb, st)
        scaleToPeak(pb, st)
        if recordTooLong(pb, st):
            return False
        if cycle < pb.ncycle:
            SPECT(rcal, st.accg, st.naccg, pb.dt, pb.tper, pb.nper, pb.damp, 1)
            correctDensity(pb, rcal)
        else:
            writeMotion(st, out)
    return True


# ---------------------------------------------------------------------------
# Input deck and driver
# ---------------------------------------------------------------------------

def storeInto(arr, offset_fn=None):
    def store(i, value):
        idx = offset_fn(i) if offset_fn else i
        if value is None:
            if idx < 1 or idx > arr.cap:
                boundsExceeded()
            return
        arr[idx] = value
    return store


def readPairs(rd, count, xs, ys):
    """One statement of `count` pairs x(1), y(1), x(2), y(2), ... with (2F10.4)."""
    def store(i, value):
        arr = xs if i % 2 == 1 else ys
        idx = (i + 1) // 2
        if value is None:
            if idx < 1 or idx > arr.cap:
                boundsExceeded()
            return
        arr[idx] = value
    rd.read(L_2F10, 2 * count, "r", store)


def readProblemHead(pb, rd):
    rd.read(L_TITLE, 20, "a")
    pb.tfirst, pb.tlast, pb.tshort, pb.tlong, _, _ = rd.read(L_8G, 6, "r")
    (pb.icase, pb.trise, pb.tlevel, pb.duration, pb.ea, pb.ealpha, pb.ebeta,
     pb.npow) = rd.readMixed(L_REC3, ["i", "r", "r", "r", "r", "r", "r", "i"])
    (pb.dt, pb.pga, pb.seed, pb.ndamp, pb.ncycle, pb.nmotion, pb.nper, pb.nresp,
     pb.nsdf) = rd.readMixed(L_REC4, ["r", "r", "r", "i", "i", "i", "i", "i", "i"])
    pb.pga = pb.pga * G_CM
    rd.read(L_8G, pb.ndamp, "r", storeInto(pb.damp))


def readListedGrid(pb, rd):
    pb.nper = -pb.nper
    n = pb.nper
    rd.read(L_10F8, n, "r", storeInto(pb.tper))
    rd.read(L_6F13, n, "r", storeInto(pb.gwk, lambda k: n - k + 1))
    imod, nmod = rd.read(L_8G, 2, "i")
    while True:
        period, value = rd.read(L_2F10, 2, "r")
        if period > 50.0:
            break
        for k in range(1, n + 1):
            if abs(period - pb.tper[k]) < OVERRIDE_TOL:
                pb.gwk[n - k + 1] = value
                break
    if imod != 0:
        for _ in range(nmod):
            lower, upper, factor = rd.read(L_8G, 3, "r")
            for k in range(1, n + 1):
                if lower < pb.tper[k] < upper:
                    pb.gwk[n - k + 1] = pb.gwk[n - k + 1] * factor


def runProblem(pb, st, rcal, rd, out):
    """Returns True when the problem completed, False when it was abandoned."""
    readProblemHead(pb, rd)
    if pb.nper > 0:
        PLTX2(pb.tfirst, pb.tlast, pb.tper, pb.nper)
    else:
        readListedGrid(pb, rd)
    buildFrequencyGrid(pb)
    setFrequencyRange(pb)
    if pb.nresp != 0:
        readPairs(rd, pb.nresp, pb.xresp, pb.yresp)
        POLATE(pb.nresp, pb.nper, pb.xresp, pb.yresp, pb.tper, pb.rdes)
    initialDensity(pb, rd)
    pb.rnd = pb.seed
    for _ in range(pb.nmotion):
        if not matchMotion(pb, st, rcal, out):
            return False
    return True


def runDeck(data):
    """Returns (ACCRES text, RunEnd)."""
    out = []
    pb, st, rcal = MotionProblem(), MotionState(), ResponseSpectrum()
    rd = RecordReader(data)
    pb.fstep = FSTEP
    try:
        while not runProblem(pb, st, rcal, rd, out):
            pass
        stopRun()
    except RunEnd as end:
        return "".join(out), end


# ---------------------------------------------------------------------------
# Self-check against the values the system's description states
# ---------------------------------------------------------------------------

def selfCheck():
    failures = []

    def check(name, got, want, tol=None):
        ok = (abs(got - want) <= tol) if tol is not None else got == want
        print("%-4s %s: %r" % ("ok" if ok else "FAIL", name, got))
        if not ok:
            failures.append(name)

    pb, st = MotionProblem(), MotionState()
    pb.rnd = 0.0
    seq = [nextRandom(pb) for _ in range(4)]
    check("random seed 0.0", seq, [0.21132700145244598, 0.6537940014522974,
                                   0.12220100145259494, 0.3473480014524739])
    check("first phase for seed 0.0", 0.21132700145244598 * TWO_PI_GRID, 1.3278097705429204)
    pb.rnd = 0.5
    check("random seed 0.5", [nextRandom(pb), nextRandom(pb)],
          [0.711327001452446, 0.15379400145320687])
    pb.rnd = 0.1234
    check("random seed 0.1234", nextRandom(pb), 0.12272700145240378)
    # A NaN or an infinity converts to -2147483648, as a seed beyond 32 bits does.
    pb.rnd = 3000.0
    beyond = [nextRandom(pb), nextRandom(pb)]
    for seed in (math.nan, math.inf, -math.inf):
        check("integer of seed %r" % seed, toInt32(roundHalfAway(seed * RND_SCALE)), INT32_MIN)
        pb.rnd = seed
        check("random seed %r as seed 3000.0" % seed, [nextRandom(pb), nextRandom(pb)], beyond)

    p = Array1(CAP_PER)
    PLTX2(0.04, 4.0, p, 3)
    check("PLTX2(0.04, 4.0, 3)", [p[1], p[2], p[3]], [0.04, 0.4, 4.0])
    PLTX2(0.05, 3.0, p, 1)
    check("PLTX2 with one period", p[1], 3.0)

    pb.tfirst, pb.tlast, pb.tshort, pb.tlong = 0.05, 4.0, 0.0, 0.0
    setFrequencyRange(pb)
    check("wmax for tshort 0.05", pb.wmax, 251.32799335813516)

    pb.duration, pb.dt = 20.0, 0.01
    check("naccg for 20.0 / 0.01", recordLength(pb), 2001)
    pb.duration = 20.005
    check("naccg for 20.005 / 0.01", recordLength(pb), 2001)

    st.naccg = 2001
    for n in range(1, 2002):
        st.accg[n] = 1.0
    pb.dt = 0.01
    c0, c1, c2 = baselineCoefficients(pb, st)
    check("baseline c0", c0, 1.00938, 5e-6)
    check("baseline c1", c1, -0.0033773, 5e-8)
    check("baseline c2", c2, 0.00021337, 5e-9)
    correctBaseline(pb, st)
    check("baseline accg(1) = 1.0 - c0", st.accg[1], 1.0 - c0)
    check("baseline residue below 0.028",
          max(abs(st.accg[n]) for n in range(1, 2002)) < 0.028, True)

    for T, want in ((0.05, (2, 20)), (1.0, (1, 200)), (0.099, (2, 39))):
        nsub, _, ntail = oscillatorSteps(T, 0.01)
        check("SPECT nsub, ntail for T = %g" % T, (nsub, ntail), want)
    check("SPECT wn for the shortest period", SPECT_TWO_PI / SPECT_TMIN, 6283.185183589864)

    # Step response: the recurrence on a constant ground acceleration follows
    # -(a0 / w^2) (1 - E^n (cos(n wd h) + (zeta w / wd) sin(n wd h))).
    zeta, w, h, a0 = 0.05, 2.0 * math.pi, 0.01, 100.0
    (A11, A12, A21, A22), (B11, B12, B21, B22) = PCN04(zeta, w, h)
    x = v = 0.0
    for _ in range(150):
        x, v = ((A11 * x + A12 * v) - B11 * a0) - B12 * a0, ((A21 * x + A22 * v) - B21 * a0) - B22 * a0
    wd = w * math.sqrt(1.0 - zeta * zeta)
    exact = -(a0 / (w * w)) * (1.0 - math.exp(-zeta * w * 1.5) * (math.cos(wd * 1.5) + (zeta * w / wd) * math.sin(wd * 1.5)))
    check("PCN04 step response after 1.5 s", x, exact, 1e-9 * abs(exact))
    (A11, A12, A21, A22), _ = PCN04(0.0, w, h)
    check("PCN04 undamped A11 = A22 = cos(wh)", (A11, A22), (math.cos(w * h), math.cos(w * h)))

    rcal = ResponseSpectrum()
    acc, per, dmp = Array1(CAP_ACC), Array1(CAP_PER), Array1(CAP_DAMP)
    per[1], per[2], dmp[1] = 0.2, 1.0, 0.05
    SPECT(rcal, acc, 100, 0.01, per, 2, dmp, 1)
    check("SPECT of a zero record", (rcal.get(1, 1), rcal.get(1, 2)), (0.0, 0.0))
    for n in range(1, 101):
        acc[n] = math.sin(0.3 * n)
    SPECT(rcal, acc, 100, 0.01, per, 2, dmp, 1)
    up = (rcal.get(1, 1), rcal.get(1, 2))
    for n in range(1, 101):
        acc[n] = -acc[n]
    SPECT(rcal, acc, 100, 0.01, per, 2, dmp, 1)
    check("SPECT of a negated record", (rcal.get(1, 1), rcal.get(1, 2)), (-up[0], -up[1]))

    pb.nper = 2
    pb.rdes[1], pb.rdes[2], pb.gwk[1], pb.gwk[2] = 10.0, 10.0, 3.0, 3.0
    rcal.set(1, 1, 10.0)
    rcal.set(1, 2, -5.0)
    correctDensity(pb, rcal)
    check("correctDensity: equal keeps, half of it quadruples", (pb.gwk[2], pb.gwk[1]), (3.0, 12.0))

    pb.wmin, pb.wmax, pb.fstep, pb.nper = 1.0, 2.0, FSTEP, 2
    pb.wgrid[1], pb.wgrid[2], pb.gwk[1], pb.gwk[2] = 1.0, 3.0, 1.0, 1.0
    buildComponents(pb, st)
    check("ladder 1.0 .. 2.0: components", st.nfreq, 8)
    check("ladder 1.0 .. 2.0: last", st.wk[8], 2.1436, 1e-4)

    xt, yt = Array1(3), Array1(3)
    xt[1], xt[2], yt[1], yt[2] = 1.0, 3.0, 10.0, 20.0
    check("DUMMX at the midpoint takes the lower node", DUMMX(2.0, 2, xt, yt, 1)[0], 10.0)
    check("DUMMY at the midpoint", DUMMY(2.0, 2, xt, yt, 1)[0], 15.0)

    check("powInt(2.0, -2)", powInt(2.0, -2), 0.25)
    check("powInt(0.0, 0)", powInt(0.0, 0), 1.0)
    check("roundHalfAway(0.49999999999999994)", roundHalfAway(0.49999999999999994), 1.0)

    for value, field in ((0.5, "         0.5000"), (-0.5, "        -0.5000"),
                         (123.45678, "       123.4568"), (-0.00004, "         0.0000"),
                         (-0.00007, "        -0.0001"), (-0.0, "         0.0000"),
                         (0.03125, "         0.0312"), (1.0e10, "*" * 15),
                         (9999999999.99996, "*" * 15), (250.0, "       250.0000"),
                         (-250.0, "      -250.0000")):
        check("F15.4 of %r" % value, formatF(value), field)

    for field, d, want in (("     12345", 4, 1.2345), (" 1 2 3 4 5", 4, 1.2345),
                           ("    1.5   ", 4, 1.5), ("          ", 4, 0.0),
                           ("    1.5E2 ", 4, 150.0), ("    1.5D2 ", 4, 150.0),
                           ("    1.5+2 ", 4, 150.0), ("      12E1", 4, 0.012),
                           ("       300", 0, 300.0), ("      0.02", 0, 0.02)):
        check("real field %r" % field, convertReal(field, d), want)
    check("real field '   -0.000 ' is -0.0",
          math.copysign(1.0, convertReal("   -0.000 ", 4)), -1.0)
    check("integer field '1 2  '", convertInt("1 2  "), 12)

    print("%d failure(s)" % len(failures))
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-check":
        return selfCheck()
    if len(argv) != 2:
        sys.stderr.write("usage: groundsim_model.py DECK > EXPECTED | --self-check\n")
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    text, end = runDeck(data)
    sys.stdout.buffer.write(text.encode("ascii"))
    sys.stderr.write(end.describe() + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
