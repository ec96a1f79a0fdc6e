// The shared words of failure: the same fault says the same thing whether it comes as
// a status number of the file layer or as the system's error number.
#include "platform/text/failure_reason.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/status.h"

namespace karv {
namespace {

TEST(FailureReason, TheFileLayerAndTheSystemErrorSayTheSame) {
  struct Case {
    int err;
    const char* words;
  } cases[] = {
      {EACCES, "access denied"}, {EPERM, "access denied"}, {EROFS, "read-only file system"},
      {ENOSPC, "disk full"},     {EDQUOT, "disk full"},    {EFBIG, "file too large for this disk"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureReasonOfErrno(c.err), c.words) << c.err;
    EXPECT_EQ(FailureReason(status::FromErrno(c.err)), c.words) << c.err;
    EXPECT_STREQ(status::Text(status::FromErrno(c.err)),
                 c.err == ENOSPC || c.err == EDQUOT ? "short write or damaged data" : c.words)
        << c.err;
  }
  EXPECT_EQ(FailureReasonOfErrno(EISDIR), kNotRegularReason);
  EXPECT_EQ(FailureReasonOfErrno(ETXTBSY), "in use by another program");
  EXPECT_EQ(FailureReasonOfErrno(ENXIO), "No such device or address") << "the system's words";
}

TEST(FailureReason, ABoxShowsThemUpperCaseAndCutToFit) {
  EXPECT_EQ(ReasonForBox("disk full", 30), "DISK FULL");
  EXPECT_EQ(ReasonForBox("file too large for this disk", 10), "FILE TOO L");
  EXPECT_EQ(ReasonForBox(InUseReason("CNFZMR20.EXE ON SHOP"), 40),
            "IN USE BY CNFZMR20.EXE ON SHOP");
}

}  // namespace
}  // namespace karv
