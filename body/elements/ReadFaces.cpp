// Body reader - the "face" element into the faces of the scene object.
#include <cstring>
#include <new>

#include "plan/ElementPlan.h"
#include "inplace/FramedIndices.h"
#include "values/ReadBinaryValue.h"
#include "elements/ReadIndices.h"
#include "header/plyElement.h"
#include "reader/ParserPly.h"
#include "plan/ColumnFill.h"
#include "plan/SizeGroup.h"

namespace {

// Whether a face holds an index at the top of the scene's range, where a
// uint index beyond it was brought: then the faces do not hold the file's
// values, which are decoded anew.
bool Saturated(const pFaceList& faces) {
  for (std::int32_t f = 0; f < faces.CountItems(); ++f) {
    const pFace& face = *faces[f];
    for (std::int32_t k = 0; k < face.count; ++k)
      if (face[k] == INT32_MAX) return true;
  }
  return false;
}

// The record of face i of a list: its count, its indices behind it.
const unsigned char* FaceRecord(const void* faces, std::size_t i) {
  const pFace* face = (*static_cast<const pFaceList*>(faces))[std::int32_t(i)];
  return reinterpret_cast<const unsigned char*>(&face->count);
}

}  // namespace

ParserPly::ElementRead ParserPly::ReadFaces(pObject& object, const plyElement& element) {
  FacePlan plan(element, format != TOKEN_ASCII);
  budget.Visit(std::uint64_t(element.properties.CountItems()));
  const BodyBudget::Instances instances = budget.ForElement(element.count, plan.instanceBytes, plan.Steps());
  // The faces are replaced: columns that view them take copies first.
  DetachSharedColumns(true);
  // Releases the faces an earlier face element left.
  object.faces.SetAlloc(instances.room, 0);
  // Threads that fault the faces' storage in ahead of them pay only when
  // the decoding is shared out too.
  object.faces.PrefaultAhead(DecodeThreadCount() > 1);
  // The faces hold an index list of int items as the file has it when each
  // instance makes one face from its one index list.
  const auto sharesFaces = [&](const PlanStep& step) {
    return step.action == StepAction::Indices && plan.indexLists == 1 &&
           (step.type == TOKEN_INT || step.type == TOKEN_UINT) && ReadWidth(step.property->countType) > 0;
  };
  const std::uint64_t start = input->Position();
  ColumnFill fill(*this, ElementIndex(element), plan, instances.room, sharesFaces);
  ColumnUse use(columnFill, fill);
  const auto kept = [&](ElementRead done) {
    object.faces.Settle();
    fill.Finish(done.read);
    for (const PlanStep& step : plan.steps) {
      const std::int32_t p = fill.PropertyOf(step);
      if (step.column >= 0 || !sharesFaces(step) || p < 0 || !fill.Kept(p)) continue;
      if (object.faces.CountItems() == done.read && !(step.type == TOKEN_UINT && Saturated(object.faces)))
        fill.Column(p).ShareList(&object.faces, FaceRecord, sizeof(std::int32_t), std::size_t(done.read));
      else if (!fill.Rewalk(step, p, start, input->Position(), done.read, *input))
        fill.NotKept(p, "its instances could not be read back");
    }
    return done;
  };
  // Instances that consume no input cannot be cut short.
  const bool consumes = plan.instanceBytes > 0;
  // Every instance read, and the one the input ends in, takes every step;
  // the indices are counted as they are read.
  const auto visited = [&](ElementRead done) {
    budget.Visit(plan.steps.size() * std::uint64_t(done.read + (done.cut ? 1 : 0)));
    return kept(done);
  };

  for (std::int32_t i = 0; i < instances.toRead; ++i) {
    // Framed instances are read in place, as many as the input holds in a
    // row; the one that stops them takes the general path below.
    if (inPlaceInput && (plan.framed || format == TOKEN_ASCII)) {
      std::uint64_t indices = 0;
      fill.base = std::size_t(i);
      if (plan.framed) i += ReadParallelFaces(plan, object.faces, instances.toRead - i, indices);
      fill.base = std::size_t(i);
      i += plan.framed ? ReadFramedFaces(plan, object.faces, instances.toRead - i, indices)
                       : ReadAsciiFaces(plan, object.faces, instances.toRead - i, indices);
      budget.Visit(indices);
      if (i == instances.toRead) break;
    }
    // So are other binary instances, their counts walked.
    if (inPlaceInput && !plan.framed && format != TOKEN_ASCII) {
      std::uint64_t indices = 0;
      fill.base = std::size_t(i);
      i += ReadWalkedFaces(plan, object.faces, instances.toRead - i, indices);
      budget.Visit(indices);
      if (i == instances.toRead) break;
    }
    pFace* face = nullptr;
    fill.Begin();
    ReadFace(object.faces, plan, face);
    if (consumes && InputCut()) {
      object.faces.Discard(face);
      return visited({i, true});
    }
    ColumnsTook(std::size_t(i));
    // The list holds the face from here on (and discards one it cannot
    // hold: the read fails).
    if (face && !object.faces.AddItem(face)) throw std::bad_alloc();
  }
  return visited({instances.toRead, false});
}

void ParserPly::ReadFace(pFaceList& faces, const FacePlan& plan, pFace*& face) {
  for (const PlanStep& step : plan.steps) {
    const plyProperty& property = *step.property;
    if (step.action != StepAction::Indices) {
      ColumnStep(step, [&] { SkipProperty(property); });
      continue;
    }
    // The whole step's input, for a column of the document's own.
    const std::uint64_t start = input->Position();

    std::int32_t onStack[kShortList];
    CorvelArray<std::int32_t> onHeap(0, 0);
    std::int32_t* indices = onStack;
    std::int32_t n = 0;
    const auto begin = [&](std::int32_t count) {
      n = count;
      if (n <= kShortList) return;
      onHeap.SetAlloc(n, 0);
      indices = onHeap.GetItems();
    };
    const auto take = [&](std::int32_t i, std::int32_t index) {
      if (indices) indices[i] = index;
    };
    const bool listed = ReadIndices(property, begin, take);
    if (columnFill && step.column >= 0) columnFill->Mark(step, start, input->Position());
    // A negative count reads no indices and makes no face.
    if (!listed) continue;
    // An instance cut short by the end of the input is dropped by the caller.
    if (InputCut()) return;

    // The earlier face of this instance goes first, so that the new one can
    // take its room. Indices are kept as read; nothing compares them with the
    // points.
    faces.Discard(face);
    face = indices ? faces.NewFace(material, n, indices) : nullptr;
    // Indices or a face the heap could not hold fail the read.
    if (!face) throw std::bad_alloc();
  }
}

std::int32_t ParserPly::ReadFramedFaces(const FacePlan& plan, pFaceList& faces, std::int32_t instances,
                                        std::uint64_t& indicesRead) {
  const bool swap = input->SwapsBytes();
  std::int32_t indices[kShortList];
  std::int32_t done = 0;
  std::size_t wanted = plan.head;
  // Whole instances are read where they lie in the input's window; the
  // window is refilled when it ends inside one.
  while (done < instances && input->Want(wanted)) {
    const char* data = input->Data();
    const char* const end = data + input->Available();
    // The document's values of the instances of this window go to its
    // columns while the window still holds them, whichever way the loop ends.
    const std::size_t first = std::size_t(done);
    const char* const start = data;
    while (done < instances) {
      if (std::size_t(end - data) < plan.head) {
        wanted = plan.head;
        break;
      }
      std::int32_t n = 0;
      binary_value::Decode(plan.count.type, data + plan.count.offset, swap, n);
      // A long list takes the general path, with its bounds on what a count
      // may make the reader store.
      if (n > kShortList) {
        input->Advance(std::size_t(data - input->Data()));
        ColumnsTookRun(first, done, start);
        return done;
      }
      const std::size_t items = n > 0 ? std::size_t(n) : 0;
      const std::size_t total = plan.head + items * plan.itemWidth + plan.after;
      if (std::size_t(end - data) < total) {
        wanted = total;
        break;
      }
      indicesRead += items;
      // A negative count reads no indices and makes no face.
      if (n >= 0) {
        DecodeFramedIndices(plan, data + plan.head, items, swap, indices);
        pFace* face = faces.NewFace(material, n, indices);
        if (!face || !faces.AddItem(face)) throw std::bad_alloc();
      }
      data += total;
      ++done;
    }
    input->Advance(std::size_t(data - input->Data()));
    ColumnsTookRun(first, done, start);
  }
  return done;
}
