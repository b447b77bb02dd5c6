#!/usr/bin/env python3
"""The contact sheet of tools/screens.sh: OUT/index.html from the runs' lists of screens.

usage: screens-index.py OUT LIST... -- LANG...
Each LIST line is NAME<TAB>GROUP<TAB>CAPTION; the picture of a screen in a language is
OUT/LANG/NAME.png. Screens keep the order of the lists, gathered under their groups in the
order the groups first come; each row shows the languages side by side.
"""
import html
import os
import sys


def read_screens(lists):
    groups = {}
    for path in lists:
        with open(path, encoding="utf-8") as f:
            for line in f:
                name, group, caption = line.rstrip("\n").split("\t")
                screens = groups.setdefault(group, [])
                if all(name != known for known, _ in screens):
                    screens.append((name, caption))
    return groups


def sheet(out, groups, langs):
    e = html.escape
    parts = [
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n",
        "<title>Rehearse screens</title>\n<style>\n",
        "body{font:15px/1.45 'Noto Sans',sans-serif;margin:24px;color:#1b1f24}",
        "h2{margin:32px 0 8px;border-bottom:1px solid #d5dae1}",
        "nav a{margin-right:12px}",
        ".screen{margin:16px 0}.screen h3{font-size:16px;margin:0 0 6px}",
        ".langs{display:flex;gap:16px;align-items:flex-start}",
        "figure{margin:0;flex:1;max-width:360px}figure img{width:100%;border:1px solid #d5dae1}",
        "figcaption{color:#4a5361}.missing{color:#a4161a}\n",
        "</style>\n</head>\n<body>\n<h1>Rehearse screens</h1>\n<nav>",
    ]
    for group in groups:
        parts.append(f"<a href=\"#{e(anchor(group))}\">{e(group)}</a>")
    parts.append("</nav>\n")
    count = 0
    for group, screens in groups.items():
        parts.append(f"<h2 id=\"{e(anchor(group))}\">{e(group)}</h2>\n")
        for name, caption in screens:
            parts.append(f"<section class=\"screen\" id=\"{e(name)}\"><h3>{e(caption)}</h3>"
                         "<div class=\"langs\">")
            for lang in langs:
                picture = f"{lang}/{name}.png"
                if os.path.exists(os.path.join(out, picture)):
                    count += 1
                    body = (f"<a href=\"{e(picture)}\"><img src=\"{e(picture)}\" loading=\"lazy\" "
                            f"alt=\"{e(caption)}, {e(lang)}\"></a>")
                else:
                    body = "<p class=\"missing\">missing</p>"
                parts.append(f"<figure>{body}<figcaption>{e(lang)} · {e(name)}</figcaption></figure>")
            parts.append("</div></section>\n")
    parts.append("</body>\n</html>\n")
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as f:
        f.write("".join(parts))
    return count


def anchor(group):
    return "".join(c if c.isalnum() else "-" for c in group.lower())


def main(argv):
    if len(argv) < 4 or "--" not in argv:
        print(__doc__, file=sys.stderr)
        return 2
    split = argv.index("--")
    out, lists, langs = argv[1], argv[2:split], argv[split + 1:]
    groups = read_screens(lists)
    sheet(out, groups, langs)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
