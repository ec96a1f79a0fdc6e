/*
 * Checks where finished PDF bytes end up on disk. A target that is a folder gets the next free
 * number after its highest print file, while a target that is a file name is written over. A
 * missing folder is an error and is not created.
 */
#include "common/pdf/pdf_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace karv::pdf {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

TEST(PdfFile, NumberedFilesFollowTheHighestNumberInTheFolder) {
  TempDir dir;
  std::string written, error;
  EXPECT_FALSE(WriteNumberedFile("jobs/", "A", &written, &error));  // no such folder yet
  EXPECT_NE(error.find("jobs/"), std::string::npos) << error;

  fs::create_directory("jobs");
  ASSERT_TRUE(WriteNumberedFile("jobs", "A", &written, &error)) << error;
  EXPECT_EQ(written, "jobs/print-0001.pdf");
  // Names that only look alike do not count.
  for (const char* name : {"print-0041.pdf", "print-9999.txt", "print-x.pdf", "print-.pdf"})
    WriteFileBytes(fs::path("jobs") / name, "");
  // The highest number counts, not the first gap: 41 is present, so 42 follows although 2 to 40
  // are unused.
  ASSERT_TRUE(WriteNumberedFile("jobs", "B", &written, &error)) << error;
  EXPECT_EQ(written, "jobs/print-0042.pdf");
  EXPECT_EQ(ReadFileBytes(written), "B");
  EXPECT_EQ(ReadFileBytes("jobs/print-0001.pdf"), "A");
}

TEST(PdfFile, AJobGoesToAFolderOrReplacesAFile) {
  TempDir dir;
  std::string error;
  fs::create_directory("jobs");
  ASSERT_TRUE(PrintJobToPdf("ONE\r\n", "jobs", Paper::Letter, &error)) << error;
  // The closing slash makes no difference, so this job continues the numbering of the one before.
  ASSERT_TRUE(PrintJobToPdf("TWO\r\n", "jobs/", Paper::Letter, &error)) << error;
  EXPECT_EQ(ReadFileBytes("jobs/print-0002.pdf").substr(0, 5), "%PDF-");

  WriteFileBytes("LAST.PDF", "old");
  ASSERT_TRUE(PrintJobToPdf("THREE\r\n", "LAST.PDF", Paper::A4, &error)) << error;
  EXPECT_EQ(ReadFileBytes("LAST.PDF").substr(0, 5), "%PDF-");

  EXPECT_FALSE(PrintJobToPdf("FOUR\r\n", "none/", Paper::Letter, &error));
  EXPECT_FALSE(PrintJobToPdf("FOUR\r\n", "none/X.PDF", Paper::Letter, &error));
  EXPECT_EQ(error, "none/X.PDF: No such file or directory");
  // The two jobs sent to the folder are its only entries; a leftover from writing would raise the
  // count.
  EXPECT_EQ(std::distance(fs::directory_iterator("jobs"), fs::directory_iterator()), 2)
      << "no temporary file is left";
}

}  // namespace
}  // namespace karv::pdf
