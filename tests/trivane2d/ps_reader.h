// A small reader of the plain PostScript the library writes: tokenises
// comments, strings (nested parentheses, backslash escapes), names, numbers
// and operators, and runs the operand stack of the drawing operators used,
// so that a file that would not run in a PostScript interpreter fails here.
#pragma once

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace psreader {

// Result of read: problems are collected in errors rather than stopping the scan, so one pass
// reports every fault found in a file.
struct Page
{
	std::vector<std::string> errors;
	std::vector<std::string> ops;           // operators in order
	std::vector<std::pair<double, double>> pathPoints; // moveto/lineto targets
	std::vector<std::string> shownTexts;    // operands of show, unescaped
	int numShowpage = 0;
	// True only when the file's last bytes are exactly "showpage", a newline, "%%Trailer" and a
	// newline.
	bool endsWithTrailer = false;
	std::string text;
};

// If the file cannot be opened the result is empty, and read then reports a missing header.
inline std::string readFile(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	std::ostringstream oss;
	oss << in.rdbuf();
	return oss.str();
}

inline Page read(const std::string& path)
{
	Page page;
	page.text = readFile(path);
	const std::string& s(page.text);
	// Files shorter than the header fail the comparison as well.
	if(s.compare(0, 14, "%!PS-Adobe-1.0") != 0) page.errors.push_back("no PostScript header");
	const std::string trailer("showpage\n%%Trailer\n");
	page.endsWithTrailer = s.size() >= trailer.size() && s.compare(s.size() - trailer.size(), trailer.size(), trailer) == 0;

	// FONT marks the font object that findfont and scalefont leave on the stack.
	enum Kind { NUM, STR, NAME, FONT };
	struct Item
	{
		Kind kind;
		double num;
		std::string str;
	};
	std::vector<Item> stack;
	bool bCurrentPoint(false), bFont(false);
	// On an empty stack or a wrong kind on top, an error is recorded and a zeroed item is returned
	// without popping, so the scan goes on.
	auto pop = [&](Kind k, const std::string& op) -> Item {
		if(stack.empty() || stack.back().kind != k)
		{
			page.errors.push_back("operand type or count for " + op);
			return Item{k, 0.0, ""};
		}
		Item it(stack.back());
		stack.pop_back();
		return it;
	};

	size_t i(0);
	while(i < s.size())
	{
		const char c(s[i]);
		if(c == ' ' || c == '\t' || c == '\n' || c == '\r')
		{
			++i;
			continue;
		}
		if(c == '%')
		{
			while(i < s.size() && s[i] != '\n') ++i;
			continue;
		}
		if(c == ')')
		{
			page.errors.push_back("unbalanced )");
			++i;
			continue;
		}
		if(c == '(')
		{
			int depth(1);
			std::string str;
			++i;
			while(i < s.size() && depth > 0)
			{
				// A backslash keeps the next character as it is, so "\(" yields "(" and nested
				// parentheses stay in the text.
				if(s[i] == '\\' && i + 1 < s.size())
				{
					str += s[i + 1];
					i += 2;
					continue;
				}
				if(s[i] == '(') ++depth;
				if(s[i] == ')' && --depth == 0) break;
				str += s[i++];
			}
			if(depth != 0) page.errors.push_back("unterminated string");
			// Steps past the closing parenthesis; at the end of input this moves i beyond the size
			// and ends the loop.
			++i;
			stack.push_back(Item{STR, 0.0, str});
			continue;
		}
		// A token ends at whitespace, a parenthesis, '%', or a '/' that is not its first
		// character, so "/a/b" gives two names.
		size_t j(i);
		while(j < s.size() && s[j] != ' ' && s[j] != '\t' && s[j] != '\n' && s[j] != '\r' && s[j] != '(' &&
			  s[j] != ')' && s[j] != '%' && (j == i || s[j] != '/'))
		{
			++j;
		}
		const std::string tok(s.substr(i, j - i));
		i = j;
		if(tok[0] == '/')
		{
			stack.push_back(Item{NAME, 0.0, tok.substr(1)});
			continue;
		}
		char* end(NULL);
		const double v(std::strtod(tok.c_str(), &end));
		// The whole token must parse as a number; otherwise it is taken as an operator.
		if(end != NULL && *end == '\0')
		{
			stack.push_back(Item{NUM, v, ""});
			continue;
		}
		page.ops.push_back(tok);
		if(tok == "moveto" || tok == "lineto")
		{
			// y is on top, so "10 20 moveto" records the point (10, 20).
			const double y(pop(NUM, tok).num), x(pop(NUM, tok).num);
			// Only moveto, lineto and arc set a current point; stroke and fill clear it.
			if(tok == "lineto" && !bCurrentPoint) page.errors.push_back("lineto without current point");
			bCurrentPoint = true;
			page.pathPoints.push_back(std::make_pair(x, y));
		}
		else if(tok == "arc")
		{
			for(int k = 0; k < 5; ++k) pop(NUM, tok);
			bCurrentPoint = true;
		}
		else if(tok == "setrgbcolor")
		{
			for(int k = 0; k < 3; ++k)
			{
				const double v3(pop(NUM, tok).num);
				if(v3 < 0.0 || v3 > 1.0) page.errors.push_back("colour out of range");
			}
		}
		else if(tok == "setlinewidth")
		{
			if(pop(NUM, tok).num < 0.0) page.errors.push_back("negative line width");
		}
		else if(tok == "findfont")
		{
			pop(NAME, tok);
			stack.push_back(Item{FONT, 0.0, ""});
		}
		else if(tok == "scalefont")
		{
			pop(NUM, tok);
			pop(FONT, tok);
			stack.push_back(Item{FONT, 0.0, ""});
		}
		else if(tok == "setfont")
		{
			pop(FONT, tok);
			bFont = true;
		}
		else if(tok == "show")
		{
			page.shownTexts.push_back(pop(STR, tok).str);
			// show needs a current point and a font set by an earlier setfont.
			if(!bCurrentPoint || !bFont) page.errors.push_back("show without current point or font");
		}
		else if(tok == "stroke" || tok == "fill")
		{
			bCurrentPoint = false;
		}
		else if(tok == "closepath" || tok == "gsave" || tok == "grestore")
		{
		}
		else if(tok == "showpage")
		{
			++page.numShowpage;
		}
		else
		{
			page.errors.push_back("unknown operator " + tok);
		}
	}
	// A wrong-kind operand that pop left in place also ends up here.
	if(!stack.empty()) page.errors.push_back("operands left on the stack");
	return page;
}

inline int countLines(const std::string& text, const std::string& line)
{
	int n(0);
	std::istringstream iss(text);
	std::string l;
	while(std::getline(iss, l))
	{
		// Only whole lines equal to 'line' count, so a trailing carriage return prevents a match.
		if(l == line) ++n;
	}
	return n;
}

} // namespace psreader
