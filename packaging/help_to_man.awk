# Turns the --help text of tessarow-cli into its manual page (roff), so that the page says what
# the program says. The help text's shape: "Usage:" lines; prose paragraphs; "Heading:" lines
# opening sections of "  term  description" items (continued by deeper-indented lines) or, under
# "Examples:", command lines; an "Exit status: ..." line.
#   tessarow-cli --help | awk -v name=NAME -v summary=TEXT -v date=DATE -v source=TEXT -f help_to_man.awk

# Words that are options or command names get real minus signs, so that the page can be copied
# into a shell and searched for.
function words(s,    n, w, i, out) {
    gsub(/\\/, "\\e", s)
    n = split(s, w, " ")
    out = ""
    for (i = 1; i <= n; i++) {
        if (w[i] ~ /^[("]?-/ || w[i] == name) gsub(/-/, "\\-", w[i])
        out = out (i > 1 ? " " : "") w[i]
    }
    if (out ~ /^[.']/) out = "\\&" out
    return out
}

# An item's term: options and action names in bold, their arguments in italics.
function term(s,    n, w, i, out) {
    n = split(s, w, " ")
    out = ""
    for (i = 1; i <= n; i++) {
        gsub(/-/, "\\-", w[i])
        out = out (i > 1 ? " " : "") (w[i] ~ /^[A-Z]/ || w[i] ~ /^"/ ? "\\fI" w[i] "\\fR" : "\\fB" w[i] "\\fR")
    }
    return out
}

function end_example() { if (example) { print ".fi"; print ".RE"; example = 0 } }

BEGIN {
    upper = toupper(name)
    gsub(/-/, "\\-", upper)
    printf ".TH %s 1 \"%s\" \"%s\" \"User Commands\"\n", upper, date, source
    print ".SH NAME"
    n = name
    gsub(/-/, "\\-", n)
    print n " \\- " summary
    state = "start"
}

/^Usage: / {
    print ".SH SYNOPSIS"
    sub(/^Usage: +/, "")
    print words($0)
    state = "usage"
    next
}

state == "usage" && /^ +[^ ]/ {
    sub(/^ +/, "")
    print ".br"
    print words($0)
    next
}

/^$/ {
    if (state == "usage") { print ".SH DESCRIPTION"; state = "text" }
    else if (!example) print ".PP"
    prose = 0
    next
}

/^Exit status: / {
    end_example()
    print ".SH \"EXIT STATUS\""
    sub(/^Exit status: +/, "")
    print words($0)
    state = "text"
    next
}

/^[A-Z][A-Za-z ]*:$/ {
    end_example()
    heading = toupper(substr($0, 1, length($0) - 1))
    print ".SH " heading
    state = heading == "EXAMPLES" ? "examples" : "items"
    next
}

state == "examples" && /^ +[^ ]/ {
    if (!example) { print ".RS"; print ".nf"; example = 1 }
    sub(/^ +/, "")
    print words($0)
    next
}

state == "items" && /^  [^ ]/ {
    line = substr($0, 3)
    gap = index(line, "  ")
    prose = 0
    print ".TP"
    if (gap == 0) { print term(line); next }
    print term(substr(line, 1, gap - 1))
    rest = substr(line, gap)
    sub(/^ +/, "", rest)
    print words(rest)
    next
}

/^ +[^ ]/ {  # a description continued on a deeper-indented line
    sub(/^ +/, "")
    print words($0)
    next
}

{
    end_example()
    if (state == "items" && !prose) print ".PP"
    prose = 1
    print words($0)
}

END {
    end_example()
    print ".SH \"SEE ALSO\""
    print ".BR tessarow (1)"
}
