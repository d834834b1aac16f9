// The main window's rules: which links leave the viewers, the data folder, the Date include's
// answer, the opener's argument vector and saving submitted forms.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "AppTestSupport.h"
#include "app/FileLaunch.h"
#include "app/VandrelRules.h"
#include "platform/Forms.h"
#include "platform/Shell.h"

using apptest::ScratchFolder;

// Checks the main window's rule functions, partly with tables of inputs and expected answers and
// partly with real files and child processes in scratch folders. The table tests put each input in
// the trace, so a failure names its case. Results that arrive from a child process need the
// message loop, so those tests pump it in short sleeps with a limit of about ten seconds, and a
// missing result becomes a failed comparison instead of a hang.
TEST(LinkRules, FrameViewerAndSidebar) {
  TStringList run;
  run.SetCommaText(".exe,.zip");
  struct Case {
    const char* Url;
    TLinkLeave Frame;
    TLinkLeave Side;
  };
  const Case cases[] = {
      {"http://example.com/", TLinkLeave::Address, TLinkLeave::Address},
      {"HTTP://EXAMPLE.COM/", TLinkLeave::Address, TLinkLeave::Address},
      {"  https://example.com/a ", TLinkLeave::Address, TLinkLeave::Address},
      {"mailto:someone@example.com", TLinkLeave::Address, TLinkLeave::Address},
      {"MailTo:x@y", TLinkLeave::Address, TLinkLeave::Address},
      {"ftp://example.com/", TLinkLeave::Stay, TLinkLeave::Stay},
      // Scheme text further on does not make a link an address.
      {"prog.sh?x=http://example.com", TLinkLeave::Stay, TLinkLeave::Stay},
      {"page.htm?mailto:x", TLinkLeave::Stay, TLinkLeave::Stay},
      {"file:///bin/sh#http://x", TLinkLeave::Stay, TLinkLeave::Stay},
      // Launched types leave the frame viewer only; the look-up ignores case.
      {"setup.EXE", TLinkLeave::Launch, TLinkLeave::Stay},
      {"dir/pack.zip", TLinkLeave::Launch, TLinkLeave::Stay},
      {"http://example.com/setup.exe", TLinkLeave::Launch, TLinkLeave::Address},
      {"dir.exe/page.htm", TLinkLeave::Stay, TLinkLeave::Stay},
      {"page.htm", TLinkLeave::Stay, TLinkLeave::Stay},
      {"", TLinkLeave::Stay, TLinkLeave::Stay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Url);
    EXPECT_EQ(FrameViewerLinkLeaves(c.Url, run), c.Frame);
    EXPECT_EQ(SidebarLinkLeaves(c.Url), c.Side);
  }
}

// A dot counts only in the last path part, with both slash kinds as separators, so "a.b\file" has
// no extension. A closing dot is kept as ".", which keeps "name." distinct from "noext".
// ResolveInFolder turns backslashes into slashes and leaves an absolute path outside the folder.
TEST(LinkRules, Extensions) {
  EXPECT_EQ(ExtensionOf("a/b.c/file.HTML"), ".HTML");
  EXPECT_EQ(ExtensionOf("a.b\\file"), "");
  EXPECT_EQ(ExtensionOf("a.b/file"), "");
  EXPECT_EQ(ExtensionOf("c:file"), "");
  EXPECT_EQ(ExtensionOf("name."), ".");
  EXPECT_EQ(ExtensionOf("noext"), "");
  EXPECT_EQ(ResolveInFolder("sub\\x.exe", "/docs/"), "/docs/sub/x.exe");
  EXPECT_EQ(ResolveInFolder("/abs/x.exe", "/docs/"), "/abs/x.exe");
}

TEST(AppDir, BesideTheProgramOrInstalled) {
  ScratchFolder dir;
  mkdir((dir.Path() + "bin").c_str(), 0755);
  // With no share/vandrel yet, the answer is the program's own folder.
  EXPECT_EQ(FindAppDir(dir.Path() + "bin/vandrel"), dir.Path() + "bin/");
  mkdir((dir.Path() + "share").c_str(), 0755);
  mkdir((dir.Path() + "share/vandrel").c_str(), 0755);
  // Once share/vandrel exists beside bin, it wins over the program's folder.
  EXPECT_EQ(FindAppDir(dir.Path() + "bin/vandrel"), dir.Path() + "share/vandrel/");
  // No share/vandrel lies beside build/app, so the answer falls back to the program's folder,
  // which is not required to exist.
  EXPECT_EQ(FindAppDir(dir.Path() + "build/app/vandrel"), dir.Path() + "build/app/");
}

TEST(DateInclude, PatternsAndEscaping) {
  // Month, day, hour, minute and second are all different single digits, so a swapped field or a
  // missing leading zero changes the text.
  TDateTimeFields t{2026, 3, 7, 9, 5, 4};
  struct Case {
    const char* Pattern;
    const char* Text;
  };
  const Case cases[] = {
      {"dd-mm-yyyy", "07-03-2026"},
      {"d/m/yy", "7/3/26"},
      {"DD.MM.YYYY", "07.03.2026"},
      {"hh:mm:ss", "09:05:04"},  // mm after an hour is the minutes
      {"h:nn:s", "9:05:4"},
      {"yyyy-mm-dd hh:nn", "2026-03-07 09:05"},
      {"\"day\" d 'of' m", "day 7 of 3"},
      {"ddd", "077"},                 // no day names: dd then d
      {"y", "y"},                     // a lone y is plain text
      {"<b>&", "&lt;b>&amp;"},        // the answer reads as text
      {"'<i>'", "&lt;i>"},
      {"\"unclosed", "unclosed"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Pattern);
    EXPECT_EQ(IncludeAnswer("Date", c.Pattern, t), c.Text);
  }
  // The include's name ignores case, and a name other than Date gives an empty answer.
  EXPECT_EQ(IncludeAnswer("date", "yyyy", t), "2026");
  EXPECT_EQ(IncludeAnswer("Time", "yyyy", t), "");
  // A long pattern gives a long answer, nothing cut.
  std::string longPattern(100000, 'd');
  // The pattern splits into 50000 "dd" pairs of two digits each, so the answer is as long as the
  // pattern.
  EXPECT_EQ(IncludeAnswer("Date", longPattern, t).size(), 100000u);
}

namespace {
// Runs the message loop until the file exists (or 10 seconds pass) and answers its lines.
std::string WaitForFile(const std::string& name) {
  for (int i = 0; i < 1000; ++i) {
    Application::ProcessMessages();
    std::ifstream in(name);
    if (in) {
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // END is the last line the script writes, so finding it means the text is complete.
      if (text.find("END") != std::string::npos) return text;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::string();
}
}  // namespace

TEST(Launcher, ArgumentsReachTheProgramAsTheyAre) {
  ScratchFolder dir;
  // Each argument goes on its own bracketed line, which shows where one ends. The output is built
  // under a temporary name and moved into place last, so the waiting loop does not pick up a
  // half-written file.
  std::string script = dir.Write("args.sh", "for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$OUT.tmp\"; echo END >> \"$OUT.tmp\"; mv \"$OUT.tmp\" \"$OUT\"\n");
  std::string out = dir.Path() + "out.txt";
  // Must be set before the start, since the child gets its environment from this process then.
  setenv("OUT", out.c_str(), 1);
  std::string error;
  // The shell runs the script file, and the other four strings become its "$@". The file "hacked"
  // could appear only if some shell parsed an argument as a command.
  ASSERT_TRUE(StartProgram("/bin/sh", {script, "a; touch " + dir.Path() + "hacked", "$(id)", "`id`", "x y"}, error)) << error;
  EXPECT_EQ(WaitForFile(out), "[a; touch " + dir.Path() + "hacked]\n[$(id)]\n[`id`]\n[x y]\nEND\n");
  EXPECT_FALSE(FileExists(dir.Path() + "hacked"));
}

TEST(Launcher, RefusedTargetsAndFailures) {
  std::string error;
  // One target for each refused kind: empty, a line break, a tab, a leading dash that could read
  // as an option, and the delete character.
  for (const char* bad : {"", "a\nb", "tab\there", "-e", "del\x7f"}) {
    SCOPED_TRACE(bad);
    error.clear();
    EXPECT_FALSE(ShellExecute(bad, error));
    EXPECT_FALSE(error.empty());
  }
  // A program that cannot start is an error at once; one that fails later is reported.
  EXPECT_FALSE(StartProgram("/nonexistent/opener", {}, error));
  EXPECT_NE(error.find("/nonexistent/opener"), std::string::npos);
  std::string failure;
  // The program starts, so the call succeeds; its exit code comes later through the callback,
  // which runs while the loop below processes messages.
  ASSERT_TRUE(StartProgram("/bin/false", {}, error, [&](const std::string& m) { failure = m; }));
  for (int i = 0; i < 1000 && failure.empty(); ++i) {
    Application::ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_NE(failure.find("exit code 1"), std::string::npos);

  // The window's launcher reports every failure through its handler.
  TFileLaunch launcher;
  std::string reported;
  launcher.OnFailure = [&](const std::string& m) { reported = m; };
  std::string handed;
  // Replacing the opener keeps the test from starting a real program and lets it see the target
  // and choose the error text that OnFailure must receive.
  launcher.Opener = [&](const std::string& target, std::string& err, TLaunchFailure) {
    handed = target;
    err = "no opener";
    return false;
  };
  EXPECT_FALSE(launcher.Execute("http://example.com/"));
  EXPECT_EQ(handed, "http://example.com/");
  EXPECT_EQ(reported, "no opener");
}

TEST(FormSave, OneLineAFieldAndAQuestionBeforeReplacing) {
  ScratchFolder dir;
  TStringList results;
  results.Add("name=Ann");
  results.Add("empty=");
  std::string file = dir.Path() + "form.txt";
  std::string error;
  int asked = 0;
  // Both answers count their calls, so the test can tell a refused replacement from a question
  // that was not asked.
  auto no = [&](const std::string&) {
    ++asked;
    return false;
  };
  auto yes = [&](const std::string&) {
    ++asked;
    return true;
  };
  ASSERT_TRUE(SaveFormResults(results, file, no, error)) << error;  // a new file: no question
  EXPECT_EQ(asked, 0);
  std::string bytes;
  ASSERT_TRUE(ReadFileBytes(file, bytes));
  // Every line ends in CR LF, the last one included, and a field without a value keeps its "=".
  EXPECT_EQ(bytes, "name=Ann\r\nempty=\r\n");
  results.Add("more=1");
  EXPECT_FALSE(SaveFormResults(results, file, no, error));
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(ReadFileBytes(file, bytes));
  EXPECT_EQ(bytes, "name=Ann\r\nempty=\r\n");  // kept
  EXPECT_TRUE(SaveFormResults(results, file, yes, error));
  ASSERT_TRUE(ReadFileBytes(file, bytes));
  EXPECT_EQ(bytes, "name=Ann\r\nempty=\r\nmore=1\r\n");
  // Agreeing to replace does not help when the folder is missing: the save fails and the reason is
  // in error.
  EXPECT_FALSE(SaveFormResults(results, dir.Path() + "no/such/folder.txt", yes, error));
  EXPECT_FALSE(error.empty());
}
