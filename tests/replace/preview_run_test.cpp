// Preview runs (each changed file handed over, nothing written, the counts of the real run) and
// the apply run after one (only files still as previewed are rewritten; others are named).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "replace/preview.h"
#include "replace/replace_run.h"
#include "replace/support/replace_fixture.h"

namespace lyr::replace {
namespace {

using testing::MakeRequest;
using testing::ReadFile;
using testing::RecordingSink;
using testing::RunToEnd;
using testing::TempDir;
using testing::WriteFile;

// Records the previews besides every other event.
class PreviewSink : public RecordingSink {
 public:
  bool filePreview(std::string_view path, std::string_view oldText, std::string_view newText,
                   uint32_t changes) override {
    previews[std::string(path)] = {std::string(oldText), std::string(newText), changes};
    return true;
  }
  struct Preview {
    std::string oldText, newText;
    uint32_t changes;
  };
  std::map<std::string, Preview> previews;
};

struct PreviewFixture : ::testing::Test {
  PreviewFixture() {
    WriteFile(dir / "a.txt", "foo one\nfoo two\n");
    WriteFile(dir / "b.txt", "nothing\n");
    WriteFile(dir / "c.txt", std::string("x\r\nfoo\0z", 8));
  }
  ReplaceRequest request(PreviewMode mode) {
    auto rq = MakeRequest(ReplaceWords, 0, {"foo>bar"});
    rq->baseDir = dir.path();
    rq->excludeMask = "*.none";
    rq->previewMode = mode;
    return *rq;
  }
  // Every file's content and modification time.
  std::string State() const {
    std::string s;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      struct stat st;
      ::stat((dir / name).c_str(), &st);
      s += name + (":" + ReadFile(dir / name)) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + "\n";
    }
    return s + dir.listing();
  }
  TempDir dir;
};

TEST_F(PreviewFixture, PreviewHandsOverChangesWritesNothingAndCountsAsTheRun) {
  const std::string before = State();
  PreviewSink sink;
  ReplaceRun preview(request(PreviewMode::Preview), {});
  const RunOutcome previewed = preview.run(sink);
  EXPECT_EQ(State(), before);
  ASSERT_EQ(sink.previews.size(), 2u);
  const auto& a = sink.previews.at(dir / "a.txt");
  EXPECT_EQ(a.oldText, "foo one\nfoo two\n");
  EXPECT_EQ(a.newText, "bar one\nbar two\n");
  EXPECT_EQ(a.changes, 2u);
  EXPECT_EQ(sink.previews.at(dir / "c.txt").newText, std::string("x\r\nbar\0z", 8));
  EXPECT_EQ(sink.logs(), "");  // no log lines: nothing was replaced
  ASSERT_NE(preview.previewRecord(), nullptr);
  EXPECT_EQ(preview.previewRecord()->size(), 3u);

  // The real run gives the same counts and final message, and the content previewed.
  RecordingSink runSink;
  const RunOutcome run = RunToEnd(request(PreviewMode::Off), runSink);
  EXPECT_EQ(FinalMessage(previewed), FinalMessage(run));
  EXPECT_EQ(FinalMessage(run), "End of replace. 3 word(s) processed in 3 file(s).");
  EXPECT_EQ(ReadFile(dir / "a.txt"), a.newText);
}

TEST_F(PreviewFixture, ApplyRewritesFilesAsPreviewedAndNamesThoseChangedSince) {
  PreviewSink previewSink;
  ReplaceRun preview(request(PreviewMode::Preview), {});
  preview.run(previewSink);
  // After the preview: c.txt is edited; b.txt now holds the word; a new file appears.
  WriteFile(dir / "c.txt", "foo edited\n");
  WriteFile(dir / "b.txt", "now foo\n");
  WriteFile(dir / "d.txt", "foo new\n");

  RecordingSink sink;
  std::unique_ptr<ReplaceRun> apply = preview.applyRun();
  ASSERT_NE(apply, nullptr);
  EXPECT_EQ(apply->kind(), RunKind::Apply);
  const RunOutcome applied = apply->run(sink);
  EXPECT_EQ(ReadFile(dir / "a.txt"), "bar one\nbar two\n");
  EXPECT_EQ(ReadFile(dir / "b.txt"), "now foo\n");
  EXPECT_EQ(ReadFile(dir / "c.txt"), "foo edited\n");
  EXPECT_EQ(ReadFile(dir / "d.txt"), "foo new\n");
  const std::error_code changed = MakeError(PreviewError::ChangedSincePreview);
  const std::string failures = sink.failures();
  for (const char* name : {"b.txt", "c.txt", "d.txt"})
    EXPECT_NE(failures.find(RecordingSink::Failure("file", dir / name, changed)), std::string::npos)
        << name << " in " << failures;
  EXPECT_EQ(FinalMessage(applied),
            "End of replace. 2 word(s) processed in 4 file(s). 3 file(s) not processed.");
}

TEST_F(PreviewFixture, ApplyLeavesAFileTouchedSinceAloneThoughItsBytesAreTheSame) {
  PreviewSink previewSink;
  ReplaceRun preview(request(PreviewMode::Preview), {});
  preview.run(previewSink);
  const std::string content = ReadFile(dir / "a.txt");
  ::unlink((dir / "a.txt").c_str());  // a new file of the same bytes: no longer the one seen
  WriteFile(dir / "a.txt", content);
  RecordingSink sink;
  preview.applyRun()->run(sink);
  EXPECT_EQ(ReadFile(dir / "a.txt"), content);
  EXPECT_EQ(ReadFile(dir / "c.txt"), std::string("x\r\nbar\0z", 8));
}

}  // namespace
}  // namespace lyr::replace
