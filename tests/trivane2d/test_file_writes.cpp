// Files on disk are replaced only whole: through symbolic links (the link
// stays, its target changes), with their permissions kept, by several
// processes at once, and not at all when the disk is full. Long paths of
// existing directories are accepted by the directory creator.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FileUtils.h"
#include "Visualizer2.h"
#include "ps_reader.h"
#include "test_env.h"

using namespace ORVEL_TRIVANE2D;
using testenv::WorkDir;

namespace {

void writePlain(const std::string& path, const std::string& text)
{
	std::ofstream(path, std::ios::binary) << text;
}

bool isLink(const std::string& path)
{
	struct stat st;
	return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

unsigned modeOf(const std::string& path)
{
	struct stat st;
	return ::stat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// Names in the folder that look like a writer's temporary file.
size_t countTemporaries(const std::string& dir)
{
	FILE* pipe(popen(("ls -a '" + dir + "' | grep -c '\\.tmp'").c_str(), "r"));
	if(pipe == NULL) return 999;
	char buf[32] = {0};
	const bool bRead(fgets(buf, sizeof(buf), pipe) != NULL);
	pclose(pipe);
	return bRead ? size_t(std::stoul(buf)) : 999;
}

} // namespace

TEST(ReplaceWhole, SymbolicLinksKeepTheirTargetAndFilesTheirMode)
{
	WorkDir wd("links");
	writePlain(wd.path("real.txt"), "old");
	ASSERT_EQ(::chmod(wd.path("real.txt").c_str(), 0640), 0);
	ASSERT_EQ(::mkdir(wd.path("sub").c_str(), 0755), 0);
	// Relative link, absolute link, a link to a link, a link whose target
	// does not exist yet.
	ASSERT_EQ(::symlink("real.txt", wd.path("rel.txt").c_str()), 0);
	ASSERT_EQ(::symlink(wd.path("real.txt").c_str(), wd.path("sub/abs.txt").c_str()), 0);
	ASSERT_EQ(::symlink("../rel.txt", wd.path("sub/chain.txt").c_str()), 0);
	ASSERT_EQ(::symlink("fresh.txt", wd.path("sub/dangling.txt").c_str()), 0);

	const struct
	{
		const char* written;
		const char* content;
	} cases[] = {{"rel.txt", "one"}, {"sub/abs.txt", "two"}, {"sub/chain.txt", "three"}};
	for(const auto& c: cases)
	{
		ASSERT_TRUE(writeFileAtomically(wd.path(c.written), c.content)) << c.written;
		EXPECT_TRUE(isLink(wd.path(c.written))) << c.written;
		EXPECT_EQ(psreader::readFile(wd.path("real.txt")), c.content) << c.written;
		EXPECT_EQ(modeOf(wd.path("real.txt")), 0640u) << c.written;
	}
	ASSERT_TRUE(writeFileAtomically(wd.path("sub/dangling.txt"), "new"));
	EXPECT_TRUE(isLink(wd.path("sub/dangling.txt")));
	EXPECT_EQ(psreader::readFile(wd.path("sub/fresh.txt")), "new");

	// A new file gets the usual permissions (0666 less the umask); the
	// shortest contents arrive whole.
	const mode_t mask(::umask(022));
	::umask(mask);
	for(const std::string& content: {std::string("1"), std::string()})
	{
		ASSERT_TRUE(writeFileAtomically(wd.path("new.txt"), content));
		EXPECT_EQ(psreader::readFile(wd.path("new.txt")), content);
		EXPECT_EQ(modeOf(wd.path("new.txt")), unsigned(0666 & ~mask));
	}

	// An executable script stays executable; a link loop is refused.
	writePlain(wd.path("run.sh"), "#!/bin/sh\n");
	ASSERT_EQ(::chmod(wd.path("run.sh").c_str(), 0751), 0);
	ASSERT_TRUE(writeFileAtomically(wd.path("run.sh"), "#!/bin/sh\nexit 0\n"));
	EXPECT_EQ(modeOf(wd.path("run.sh")), 0751u);
	ASSERT_EQ(::symlink("loop2", wd.path("loop1").c_str()), 0);
	ASSERT_EQ(::symlink("loop1", wd.path("loop2").c_str()), 0);
	EXPECT_FALSE(writeFileAtomically(wd.path("loop1"), "x"));
	EXPECT_TRUE(isLink(wd.path("loop1")) && isLink(wd.path("loop2")));
	EXPECT_EQ(countTemporaries(wd.dir), 0u);
	EXPECT_EQ(countTemporaries(wd.path("sub")), 0u);
}

TEST(ReplaceWhole, ProcessesSavingToOnePathNeverMixTheirFiles)
{
	WorkDir wd("race");
	const std::string target(wd.path("shared.txt"));
	const int numWriters(4);
	std::vector<pid_t> children;
	fflush(stdout);
	for(int w = 0; w < numWriters; ++w)
	{
		const pid_t pid(fork());
		if(pid == 0)
		{
			// Large enough that the writes of one file take many calls.
			const std::string content(size_t(256 * 1024), char('a' + w));
			int failures(0);
			for(int k = 0; k < 40; ++k)
			{
				if(!writeFileAtomically(target, content)) ++failures;
			}
			_exit(failures == 0 ? 0 : 1);
		}
		children.push_back(pid);
	}
	for(pid_t pid: children)
	{
		int status(0);
		waitpid(pid, &status, 0);
		EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
	}
	const std::string text(psreader::readFile(target));
	ASSERT_EQ(text.size(), size_t(256 * 1024));
	EXPECT_EQ(text, std::string(text.size(), text[0]));
	EXPECT_EQ(countTemporaries(wd.dir), 0u);
}

TEST(ReplaceWhole, DrawingOnAFullDiskKeepsTheOldPage)
{
	WorkDir wd("fullps");
	const std::string path(wd.path("page.ps"));
	const std::string old(std::string("%!PS-Adobe-1.0\n% the old page\n") + std::string(20000, '%') + "\n");
	writePlain(path, old);
	// A drawing far larger than the 8 KB the child may write.
	const int result(testenv::inChildWithFileLimit(8192, [&]() {
		Visualizer2 vis(path);
		for(int i = 0; i < 2000; ++i) vis.addObject(Segment2(Point2(i, 0), Point2(0, i)), Color());
		return vis.writeFile() ? 0 : 1;
	}));
	EXPECT_EQ(result, 1) << "the failed write must be reported";
	EXPECT_EQ(psreader::readFile(path), old);
	EXPECT_EQ(countTemporaries(wd.dir), 0u);
	// With room, the same drawing replaces the old page.
	{
		testing::internal::CaptureStdout();
		Visualizer2 vis(path);
		vis.addObject(Segment2(Point2(0, 0), Point2(1, 1)), Color());
		EXPECT_TRUE(vis.writeFile());
		testing::internal::GetCapturedStdout();
	}
	EXPECT_NE(psreader::readFile(path).find("showpage"), std::string::npos);
}

TEST(CreateDirectory, ExistingDirectoryWithALongPathIsAccepted)
{
	WorkDir wd("longdir");
	std::string longDir(wd.dir);
	while(longDir.size() <= DIR_MAX_PATH + 40)
	{
		longDir += "/" + std::string(60, 'd');
		ASSERT_EQ(::mkdir(longDir.c_str(), 0755), 0) << longDir;
	}
	for(const std::string& p: {longDir, longDir + "/"})
	{
		EXPECT_TRUE(createDirectory(p.c_str())) << p.size();
		EXPECT_EQ(lastDirectoryError(), DIRERR_ALREADY_EXISTS);
	}
	// A file of a long name is still no directory, and a new level below a
	// long path is refused rather than cut.
	writePlain(longDir + "/file", "x");
	EXPECT_FALSE(createDirectory((longDir + "/file").c_str()));
	EXPECT_EQ(lastDirectoryError(), DIRERR_FILE_EXISTS);
	EXPECT_FALSE(createDirectory((longDir + "/new").c_str()));
	EXPECT_EQ(lastDirectoryError(), DIRERR_FILENAME_TOO_LONG);
	struct stat st;
	EXPECT_NE(::stat((longDir + "/new").c_str(), &st), 0);
}
