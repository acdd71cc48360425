// Test surroundings: standard output captured around a call, and a fresh
// temporary working folder (the library writes its debug drawings into the
// working directory).
#pragma once

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace testenv {

// Runs f with standard output captured; an exception ends the capture
// before it goes on.
template<class F>
std::string captureStdout(F f)
{
	testing::internal::CaptureStdout();
	try
	{
		f();
	}
	catch(...)
	{
		testing::internal::GetCapturedStdout();
		throw;
	}
	return testing::internal::GetCapturedStdout();
}

// A fresh folder under the test's temporary folder, made the working
// directory while the object lives.
class WorkDir
{
public:
	explicit WorkDir(const std::string& tag)
	{
		char buf[4096];
		const char* cwd(getcwd(buf, sizeof(buf)));
		EXPECT_TRUE(cwd != NULL);
		old = cwd != NULL ? cwd : ".";
		std::string tmpl(::testing::TempDir() + tag + "_XXXXXX");
		std::vector<char> t(tmpl.begin(), tmpl.end());
		t.push_back('\0');
		const char* made(mkdtemp(t.data()));
		EXPECT_TRUE(made != NULL) << tmpl;
		dir = made != NULL ? made : ::testing::TempDir();
		EXPECT_EQ(chdir(dir.c_str()), 0);
	}
	~WorkDir() { EXPECT_EQ(chdir(old.c_str()), 0); }
	WorkDir(const WorkDir&) = delete;
	WorkDir& operator=(const WorkDir&) = delete;
	std::string path(const std::string& name) const { return dir + "/" + name; }
	bool exists(const std::string& name) const { return std::ifstream(path(name)).good(); }
	std::string dir, old;
};

} // namespace testenv
