// Tests of the URL helpers: the directory of an address, relative addresses resolved against a
// base with a scheme or a POSIX path, and the scheme test.
#include <gtest/gtest.h>

#include "engine/UrlHelpers.h"

TEST(UrlHelpers, UrlDirectory) {
  struct Case {
    const char* url;
    const char* dir;
  } cases[] = {
      {"proto://srv/a/b.css?x=1", "proto://srv/a/"},
      {"proto://srv", "proto://srv/"},
      {"proto://srv/", "proto://srv/"},
      {" dir/file ", "dir/"},
      {"file.css", "file.css/"},
      {"/home/docs/css/site.css", "/home/docs/css/"},
      {"/site.css", "/site.css/"},  // a "/" in the first position does not count
      {"a/b?c/d", "a/"},            // the query goes first
      {"", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlDirectory(c.url), c.dir);
  }
}

TEST(UrlHelpers, ResolveRelativeUrl) {
  struct Case {
    const char* base;
    const char* relative;
    const char* result;
  } cases[] = {
      {"proto://srv/a/b/", "../c.gif", "proto://srv/a/c.gif"},
      {"proto://srv/a/", "/img/x.gif", "proto://srv/img/x.gif"},
      {"proto://srv", "/x.gif", "proto://srv/x.gif"},
      {"proto://srv/", "../../x.gif", "proto://srv/x.gif"},
      {"proto://srv/a", "./b/./c", "proto://srv/a/b/c"},
      {"proto://srv/a/b/c/", "../../d/../e.gif", "proto://srv/a/e.gif"},
      {"proto://srv/a/", "  x.gif ", "proto://srv/a/x.gif"},
      {"proto://srv/a/", "", "proto://srv/a/"},
      // POSIX paths: the root is the leading "/".
      {"/home/docs/css", "../img/x.gif", "/home/docs/img/x.gif"},
      {"/home/docs/", "/srv/x.gif", "/srv/x.gif"},
      {"/home/", "../../../x.gif", "/x.gif"},
      {"docs/css", "../../x.gif", "docs/x.gif"},
      {"docs", "x.gif", "docs/x.gif"},
      // A backslash is an ordinary character here; the file-system boundary reads it as "/".
      {"/home/docs/", "..\\x.gif", "/home/docs/..\\x.gif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " + " + c.relative);
    EXPECT_EQ(ResolveRelativeUrl(c.base, c.relative), c.result);
  }
}

TEST(UrlHelpers, HasProtocol) {
  EXPECT_TRUE(HasProtocol("MAILTO:someone"));
  EXPECT_TRUE(HasProtocol("write to Mailto:x"));
  EXPECT_TRUE(HasProtocol("proto://srv"));
  EXPECT_FALSE(HasProtocol("file.htm"));
  EXPECT_FALSE(HasProtocol("/home/docs/a.htm"));
  EXPECT_FALSE(HasProtocol("mailto"));
}
