// The unified diff of two texts: line classes, the comparison, the hunks and their lines.
#include "replace/unified_diff.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace lyr::replace {

namespace {

using Index = long;
constexpr Index kIndexMax = LONG_MAX;

// The lines of a text: each through its line feed; the last one may lack it.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

// The classes of equal lines: each distinct line gets the next number from 1 (an open-addressing
// table of the lines seen, by a hash of their bytes).
class LineClasses {
 public:
  explicit LineClasses(size_t lines) {
    size_t capacity = 16;
    while (capacity < 2 * lines) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
  }
  Index classOf(std::string_view line) {
    const uint64_t hash = Hash(line);
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.cls == 0) {
        slot = {hash, ++count_, line};
        return slot.cls;
      }
      if (slot.hash == hash && slot.line == line) return slot.cls;
    }
  }
  Index count() const { return count_; }

 private:
  struct Slot {
    uint64_t hash = 0;
    Index cls = 0;  // 0: empty
    std::string_view line;
  };
  static uint64_t Hash(std::string_view s) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    size_t i = 0;
    uint64_t w;
    for (; i + 8 <= s.size(); i += 8) {
      std::memcpy(&w, s.data() + i, 8);
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  Index count_ = 0;
};

// One text's part of the comparison: the lines between the common head and tail that are kept
// for it (`context` lines of each stay in, as diff keeps them), each by its class of equal lines.
struct Side {
  std::vector<Index> equivs;       // the class of each compared line (classes start at 1)
  std::vector<char> changedSpace;  // one flag per compared line, and a 0 at each end
  char* changed = nullptr;         // changedSpace + 1, so that changed[-1] is 0
  std::vector<Index> undiscarded;  // the classes of the lines left to the search
  std::vector<Index> realIndexes;  // where each of those stands among the compared lines
  Index count() const { return static_cast<Index>(equivs.size()); }
  void init(std::vector<Index> classes) {
    equivs = std::move(classes);
    changedSpace.assign(equivs.size() + 2, 0);
    changed = changedSpace.data() + 1;
  }
};

// Lines that match no line of the other side are changed whatever the alignment: they are marked
// now and left out of the search. A line that matches very many lines is left out too, but only
// inside a long run of such unmatched lines (so that it does not cut the run in two).
void DiscardConfusingLines(Side sides[2], Index classCount) {
  std::vector<Index> counts[2];
  for (int f = 0; f < 2; ++f) {
    counts[f].assign(static_cast<size_t>(classCount) + 1, 0);
    for (const Index e : sides[f].equivs) ++counts[f][static_cast<size_t>(e)];
  }
  std::vector<char> discarded[2];
  for (int f = 0; f < 2; ++f) {
    const Index end = sides[f].count();
    discarded[f].assign(static_cast<size_t>(end), 0);
    char* discards = discarded[f].data();
    const std::vector<Index>& other = counts[1 - f];
    Index many = 5;
    Index tem = end / 64;
    // Many: five times about the square root of the number of lines.
    while ((tem = tem >> 2) > 0) many *= 2;
    for (Index i = 0; i < end; ++i) {
      const Index matches = other[static_cast<size_t>(sides[f].equivs[i])];
      if (matches == 0)
        discards[i] = 1;
      else if (matches > many)
        discards[i] = 2;
    }
  }
  for (int f = 0; f < 2; ++f) {
    const Index end = sides[f].count();
    char* discards = discarded[f].data();
    for (Index i = 0; i < end; ++i) {
      if (discards[i] == 2) {
        discards[i] = 0;  // a provisional one not inside a run
      } else if (discards[i] != 0) {
        Index j;
        Index provisional = 0;
        for (j = i; j < end; ++j) {
          if (discards[j] == 0) break;
          if (discards[j] == 2) ++provisional;
        }
        while (j > i && discards[j - 1] == 2) discards[--j] = 0, --provisional;
        const Index length = j - i;
        if (provisional * 4 > length) {
          while (j > i)
            if (discards[--j] == 2) discards[j] = 0;
        } else {
          Index minimum = 1;
          Index t = length >> 2;
          while (0 < (t >>= 2)) minimum <<= 1;
          ++minimum;
          Index consec = 0;
          for (j = 0, consec = 0; j < length; ++j) {
            if (discards[i + j] != 2)
              consec = 0;
            else if (minimum == ++consec)
              j -= consec;  // back to the start of the subrun, to cancel it whole
            else if (minimum < consec)
              discards[i + j] = 0;
          }
          for (j = 0, consec = 0; j < length; ++j) {
            if (j >= 8 && discards[i + j] == 1) break;
            if (discards[i + j] == 2)
              consec = 0, discards[i + j] = 0;
            else if (discards[i + j] == 0)
              consec = 0;
            else
              ++consec;
            if (consec == 3) break;
          }
          i += length - 1;
          for (j = 0, consec = 0; j < length; ++j) {
            if (j >= 8 && discards[i - j] == 1) break;
            if (discards[i - j] == 2)
              consec = 0, discards[i - j] = 0;
            else if (discards[i - j] == 0)
              consec = 0;
            else
              ++consec;
            if (consec == 3) break;
          }
        }
      }
    }
  }
  for (int f = 0; f < 2; ++f) {
    Side& s = sides[f];
    s.undiscarded.clear();
    s.realIndexes.clear();
    for (Index i = 0; i < s.count(); ++i) {
      if (discarded[f][static_cast<size_t>(i)] == 0) {
        s.undiscarded.push_back(s.equivs[i]);
        s.realIndexes.push_back(i);
      } else {
        s.changed[i] = 1;
      }
    }
  }
}

// The search for the shortest edit script of the undiscarded lines (forward and backward
// searches that meet in a middle snake, then each half the same way), in linear space.
class Comparison {
 public:
  Comparison(Side& x, Side& y)
      : x_(x), y_(y), xv_(x.undiscarded.data()), yv_(y.undiscarded.data()) {
    const Index nx = static_cast<Index>(x.undiscarded.size());
    const Index ny = static_cast<Index>(y.undiscarded.size());
    Index diags = nx + ny + 3;
    fdiag_.assign(static_cast<size_t>(diags), 0);
    bdiag_.assign(static_cast<size_t>(diags), 0);
    fd_ = fdiag_.data() + ny + 1;
    bd_ = bdiag_.data() + ny + 1;
    // Past about the square root of the texts' size (at least 4096) the search settles for the
    // best point found so far.
    Index expensive = 1;
    for (; diags != 0; diags >>= 2) expensive <<= 1;
    tooExpensive_ = std::max<Index>(4096, expensive);
  }
  void run(bool minimal) {
    compare(0, static_cast<Index>(x_.undiscarded.size()), 0,
            static_cast<Index>(y_.undiscarded.size()), minimal);
  }

 private:
  struct Partition {
    Index xmid = 0, ymid = 0;
    bool loMinimal = false, hiMinimal = false;
  };

  bool equal(Index a, Index b) const { return xv_[a] == yv_[b]; }

  void diag(Index xoff, Index xlim, Index yoff, Index ylim, bool minimal, Partition& part) {
    Index* const fd = fd_;
    Index* const bd = bd_;
    const Index dmin = xoff - ylim;
    const Index dmax = xlim - yoff;
    const Index fmid = xoff - yoff;
    const Index bmid = xlim - ylim;
    Index fmin = fmid, fmax = fmid;
    Index bmin = bmid, bmax = bmid;
    const bool odd = ((fmid - bmid) & 1) != 0;
    fd[fmid] = xoff;
    bd[bmid] = xlim;
    for (Index c = 1;; ++c) {
      if (fmin > dmin)
        fd[--fmin - 1] = -1;
      else
        ++fmin;
      if (fmax < dmax)
        fd[++fmax + 1] = -1;
      else
        --fmax;
      for (Index d = fmax; d >= fmin; d -= 2) {
        const Index tlo = fd[d - 1], thi = fd[d + 1];
        const Index x0 = tlo < thi ? thi : tlo + 1;
        Index x = x0, y = x0 - d;
        while (x < xlim && y < ylim && equal(x, y)) ++x, ++y;
        fd[d] = x;
        if (odd && bmin <= d && d <= bmax && bd[d] <= x) {
          part = {x, y, true, true};
          return;
        }
      }
      if (bmin > dmin)
        bd[--bmin - 1] = kIndexMax;
      else
        ++bmin;
      if (bmax < dmax)
        bd[++bmax + 1] = kIndexMax;
      else
        --bmax;
      for (Index d = bmax; d >= bmin; d -= 2) {
        const Index tlo = bd[d - 1], thi = bd[d + 1];
        const Index x0 = tlo < thi ? tlo : thi - 1;
        Index x = x0, y = x0 - d;
        while (xoff < x && yoff < y && equal(x - 1, y - 1)) --x, --y;
        bd[d] = x;
        if (!odd && fmin <= d && d <= fmax && x <= fd[d]) {
          part = {x, y, true, true};
          return;
        }
      }
      if (minimal || c < tooExpensive_) continue;
      // Gone well beyond the call of duty: the better of the furthest points of both searches.
      Index fxybest = -1, fxbest = 0;
      for (Index d = fmax; d >= fmin; d -= 2) {
        Index x = std::min(fd[d], xlim);
        Index y = x - d;
        if (ylim < y) x = ylim + d, y = ylim;
        if (fxybest < x + y) fxybest = x + y, fxbest = x;
      }
      Index bxybest = kIndexMax, bxbest = 0;
      for (Index d = bmax; d >= bmin; d -= 2) {
        Index x = std::max(xoff, bd[d]);
        Index y = x - d;
        if (y < yoff) x = yoff + d, y = yoff;
        if (x + y < bxybest) bxybest = x + y, bxbest = x;
      }
      if ((xlim + ylim) - bxybest < fxybest - (xoff + yoff))
        part = {fxbest, fxybest - fxbest, true, false};
      else
        part = {bxbest, bxybest - bxbest, false, true};
      return;
    }
  }

  void compare(Index xoff, Index xlim, Index yoff, Index ylim, bool minimal) {
    while (xoff < xlim && yoff < ylim && equal(xoff, yoff)) ++xoff, ++yoff;
    while (xoff < xlim && yoff < ylim && equal(xlim - 1, ylim - 1)) --xlim, --ylim;
    if (xoff == xlim) {
      for (; yoff < ylim; ++yoff) y_.changed[y_.realIndexes[static_cast<size_t>(yoff)]] = 1;
    } else if (yoff == ylim) {
      for (; xoff < xlim; ++xoff) x_.changed[x_.realIndexes[static_cast<size_t>(xoff)]] = 1;
    } else {
      Partition part;
      diag(xoff, xlim, yoff, ylim, minimal, part);
      compare(xoff, part.xmid, yoff, part.ymid, part.loMinimal);
      compare(part.xmid, xlim, part.ymid, ylim, part.hiMinimal);
    }
  }

  Side& x_;
  Side& y_;
  const Index* xv_;
  const Index* yv_;
  std::vector<Index> fdiag_, bdiag_;
  Index* fd_ = nullptr;
  Index* bd_ = nullptr;
  Index tooExpensive_ = 4096;
};

// Slides each run of changed lines over equal neighbours: first up, merging with runs before
// it, then down as far as it goes, merging with runs after it; a run that merged with none comes
// back to where it faces a change of the other side, if it passed one.
void ShiftBoundaries(Side sides[2]) {
  for (int f = 0; f < 2; ++f) {
    char* changed = sides[f].changed;
    const char* otherChanged = sides[1 - f].changed;
    const Index* equivs = sides[f].equivs.data();
    const Index iEnd = sides[f].count();
    Index i = 0, j = 0;
    for (;;) {
      while (i < iEnd && !changed[i]) {
        while (otherChanged[j++]) continue;
        ++i;
      }
      if (i == iEnd) break;
      Index start = i;
      while (changed[++i]) continue;
      while (otherChanged[j]) ++j;
      Index runLength, corresponding;
      do {
        runLength = i - start;
        while (start && equivs[start - 1] == equivs[i - 1]) {
          changed[--start] = 1;
          changed[--i] = 0;
          while (changed[start - 1]) --start;
          while (otherChanged[--j]) continue;
        }
        corresponding = otherChanged[j - 1] ? i : iEnd;
        while (i != iEnd && equivs[start] == equivs[i]) {
          changed[start++] = 0;
          changed[i++] = 1;
          while (changed[i]) ++i;
          while (otherChanged[++j]) corresponding = i;
        }
      } while (runLength != i - start);
      while (corresponding < i) {
        changed[--start] = 1;
        changed[--i] = 0;
        while (otherChanged[--j]) continue;
      }
    }
  }
}

// One change: `deleted` lines of the old text from line0 give way to `inserted` lines of the new
// text from line1 (lines counted from 0).
struct Change {
  Index line0, line1, deleted, inserted;
};

void AppendRange(std::string& to, Index first, Index last) {
  // Lines first..last counted from 0; an empty range names the line before it.
  const Index a = first + 1, b = last + 1;
  char buffer[64];
  if (b < a)
    std::snprintf(buffer, sizeof buffer, "%ld,0", b);
  else if (b == a)
    std::snprintf(buffer, sizeof buffer, "%ld", b);
  else
    std::snprintf(buffer, sizeof buffer, "%ld,%ld", a, b - a + 1);
  to += buffer;
}

// Hands a text line to `emit` with its mark, then the marker of a missing line end.
template <class Emit>
void EmitTextLine(Emit& emit, DiffLine::Kind kind, std::string_view mark, std::string_view line) {
  const bool complete = !line.empty() && line.back() == '\n';
  emit(kind, mark, line.substr(0, complete ? line.size() - 1 : line.size()));
  if (!complete) emit(DiffLine::NoNewline, std::string_view(), "\\ No newline at end of file");
}

// The diff's lines, in order, to emit(kind, head, body): the line is head followed by body.
template <class Emit>
void Diff(std::string_view oldText, std::string_view newText, std::string_view oldLabel,
          std::string_view newLabel, int context, Emit&& emit) {
  if (oldText == newText) return;
  if (context < 0) context = 0;
  const std::vector<std::string_view> lines[2] = {SplitLines(oldText), SplitLines(newText)};
  const Index n[2] = {static_cast<Index>(lines[0].size()), static_cast<Index>(lines[1].size())};

  // The common head and tail are left out of the comparison but for `context` lines of each.
  Index head = 0;
  while (head < n[0] && head < n[1] && lines[0][head] == lines[1][head]) ++head;
  Index tail = 0;
  while (tail < n[0] - head && tail < n[1] - head &&
         lines[0][n[0] - 1 - tail] == lines[1][n[1] - 1 - tail])
    ++tail;
  const Index from = std::max<Index>(0, head - context);
  const Index cut = std::max<Index>(0, tail - context);

  LineClasses classes(static_cast<size_t>(n[0] + n[1] - 2 * (from + cut)));
  Side sides[2];
  for (int f = 0; f < 2; ++f) {
    std::vector<Index> equivs;
    equivs.reserve(static_cast<size_t>(n[f] - from - cut));
    for (Index i = from; i < n[f] - cut; ++i) equivs.push_back(classes.classOf(lines[f][i]));
    sides[f].init(std::move(equivs));
  }
  DiscardConfusingLines(sides, classes.count());
  Comparison(sides[0], sides[1]).run(false);
  ShiftBoundaries(sides);

  // The changes, in order, in lines of the whole texts.
  std::vector<Change> changes;
  {
    Index i0 = 0, i1 = 0;
    const Index e0 = sides[0].count(), e1 = sides[1].count();
    while (i0 < e0 || i1 < e1) {
      if (sides[0].changed[i0] || sides[1].changed[i1]) {
        Change c{i0 + from, i1 + from, 0, 0};
        while (i0 < e0 && sides[0].changed[i0]) ++i0, ++c.deleted;
        while (i1 < e1 && sides[1].changed[i1]) ++i1, ++c.inserted;
        changes.push_back(c);
      } else {
        ++i0, ++i1;
      }
    }
  }
  if (changes.empty()) return;  // equal lines after all (cannot happen for unequal texts)

  emit(DiffLine::OldHeader, "--- ", oldLabel);
  emit(DiffLine::NewHeader, "+++ ", newLabel);
  const Index joinBelow = 2 * static_cast<Index>(context) + 1;
  for (size_t h = 0; h < changes.size();) {
    size_t last = h;
    while (last + 1 < changes.size() &&
           changes[last + 1].line0 - (changes[last].line0 + changes[last].deleted) < joinBelow)
      ++last;
    Index first0 = changes[h].line0, first1 = changes[h].line1;
    Index last0 = changes[last].line0 + changes[last].deleted - 1;
    Index last1 = changes[last].line1 + changes[last].inserted - 1;
    first0 = std::max<Index>(first0 - context, 0);
    first1 = std::max<Index>(first1 - context, 0);
    last0 = last0 < n[0] - context ? last0 + context : n[0] - 1;
    last1 = last1 < n[1] - context ? last1 + context : n[1] - 1;
    std::string header = "@@ -";
    AppendRange(header, first0, last0);
    header += " +";
    AppendRange(header, first1, last1);
    header += " @@";
    emit(DiffLine::Hunk, std::string_view(), header);
    size_t next = h;
    for (Index i = first0, j = first1; i <= last0 || j <= last1;) {
      if (next > last || i < changes[next].line0) {
        EmitTextLine(emit, DiffLine::Context, " ", lines[0][static_cast<size_t>(i)]);
        ++i, ++j;
      } else {
        for (Index k = 0; k < changes[next].deleted; ++k, ++i)
          EmitTextLine(emit, DiffLine::Removed, "-", lines[0][static_cast<size_t>(i)]);
        for (Index k = 0; k < changes[next].inserted; ++k, ++j)
          EmitTextLine(emit, DiffLine::Added, "+", lines[1][static_cast<size_t>(j)]);
        ++next;
      }
    }
    h = last + 1;
  }
}

}  // namespace

std::vector<DiffLine> DiffLines(std::string_view oldText, std::string_view newText,
                                std::string_view oldLabel, std::string_view newLabel, int context) {
  std::vector<DiffLine> out;
  Diff(oldText, newText, oldLabel, newLabel, context,
       [&](DiffLine::Kind kind, std::string_view head, std::string_view body) {
         std::string text;
         text.reserve(head.size() + body.size());
         text.append(head).append(body);
         out.push_back({kind, std::move(text)});
       });
  return out;
}

std::string UnifiedDiff(std::string_view oldText, std::string_view newText,
                        std::string_view oldLabel, std::string_view newLabel, int context) {
  std::string text;
  // Room for the commonest diffs at once (pages only count once written).
  if (oldText != newText) text.reserve(oldText.size() + newText.size() + 4096);
  Diff(oldText, newText, oldLabel, newLabel, context,
       [&](DiffLine::Kind, std::string_view head, std::string_view body) {
         text.append(head).append(body).push_back('\n');
       });
  return text;
}

}  // namespace lyr::replace
