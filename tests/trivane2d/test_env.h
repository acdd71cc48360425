// Test surroundings: standard output captured around a call, a fresh
// temporary working folder (the library writes its debug drawings into the
// working directory), and a child process whose files cannot grow (a full
// disk).
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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

// Runs f in a child process whose files may not grow beyond limit bytes
// (as on a full disk); the child's exit status is f's result.
template<class F>
int inChildWithFileLimit(rlim_t limit, F f)
{
	fflush(stdout);
	const pid_t pid(fork());
	if(pid == 0)
	{
		signal(SIGXFSZ, SIG_IGN);
		struct rlimit rl;
		rl.rlim_cur = rl.rlim_max = limit;
		if(setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(99);
		const int result(f());
		fflush(stdout);
		_exit(result);
	}
	int status(0);
	waitpid(pid, &status, 0);
	return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

} // namespace testenv
