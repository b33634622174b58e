#include "autocomplete/enablement/scripts.h"

#include <string>

namespace zorv::enablement {
namespace {

// Insert mode (first TAB on a line): the completion texts, filtered by the
// current word. They come quoted for the shell, so readline inserts them as
// they are and they stay text. Display mode (TAB again on the same line and
// cursor, when readline only lists): the list lines with their tooltips,
// each padded to the terminal width so that bash shows one per row; they
// are shown, never inserted. The words are split without expansion; the
// filtering compares texts and never hands candidates to compgen -W, which
// would expand them.
constexpr std::string_view kBashBody = R"ZORV(_zorv() {
    local line="${COMP_LINE:0:COMP_POINT}"
    local cur="${line##*[[:space:]]}"
    local -a words
    read -r -a words <<<"$line"
    local mode=insert
    if [[ "$line" == "${__zorv_completion_line-}" && "$COMP_POINT" == "${__zorv_completion_point-}" ]]; then
        mode=display
    else
        __zorv_completion_line="$line"
        __zorv_completion_point="$COMP_POINT"
    fi
    local program="${words[0]:-zorv}"
    [[ "$program" == "~/"* ]] && program="$HOME/${program:2}"
    local output
    output="$(PREFIX="$cur" "$program" "${words[@]:1}" "--autocomplete=ac:1:bash:$cur" 2>/dev/null </dev/null)"
    local -a texts=() lines=()
    local item first
    while IFS= read -r item; do
        [[ -z "$item" ]] && continue
        first="${item%%|*}"
        [[ "$first" == "$cur"* ]] || continue
        texts+=("$first")
        if [[ "$item" == *"|"* ]]; then
            lines+=("$(printf '%-*s' "${COLUMNS:-80}" "${item#*|}")")
        fi
    done <<<"$output"
    if [[ "$mode" == display && "${COMP_TYPE-63}" == 63 && ${#lines[@]} -gt 1 && ${#lines[@]} -eq ${#texts[@]} ]]; then
        COMPREPLY=("${lines[@]}")
    else
        COMPREPLY=("${texts[@]}")
        # Readline replaces only the part after the last "=" or ":".
        local head="${cur%"${cur##*[=:]}"}"
        if [[ -n "$head" && "$COMP_WORDBREAKS" == *[=:]* ]]; then
            COMPREPLY=("${COMPREPLY[@]#"$head"}")
        fi
    fi
}
complete -o nosort -F _zorv zorv)ZORV";

// Each candidate becomes one entry of _describe, "value:description" with
// the colons of the value and every backslash escaped (_describe takes a
// backslash as an escape: the tooltip's line separator, the two characters
// backslash and "n", would show as "n"). The answer's values come quoted for the
// shell; one level of quoting is taken off (without expanding anything) and
// _describe quotes the value again when it inserts it.
constexpr std::string_view kZshBody =
    R"ZORV((( $+functions[compdef] )) || { autoload -Uz compinit && compinit; }
_zorv() {
    local -a arguments entries
    arguments=("${(@)words[2,CURRENT-1]}")
    [[ -n "$PREFIX" ]] && arguments+=("$PREFIX")
    local program="${words[1]:-zorv}"
    [[ "$program" == "~/"* ]] && program="$HOME/${program:2}"
    local output line value description
    output="$(PREFIX="$PREFIX" "$program" "${(@)arguments}" "--autocomplete=ac:1:zsh:$PREFIX" 2>/dev/null </dev/null)"
    for line in "${(@f)output}"; do
        [[ -z "$line" ]] && continue
        if [[ "$line" == *"|"* ]]; then
            value="${(Q)${line%%|*}}"
            description="${line#*|}"
            description="${description//\\\"/\"}"
            value="${value//\\/\\\\}"
            entries+=("${value//:/\\:}:${description//\\/\\\\}")
        else
            value="${(Q)line}"
            value="${value//\\/\\\\}"
            entries+=("${value//:/\\:}")
        fi
    done
    (( ${#entries} )) && _describe -t arguments 'arguments' entries -o nosort
}
compdef _zorv zorv)ZORV";

// The words up to the cursor are passed as arguments; each answer line is a
// JSON object.
constexpr std::string_view kPowershellBody = R"ZORV($__zorvCompleter = {
    param($wordToComplete, $commandAst, $cursorPosition)
    $words = @($commandAst.CommandElements |
        Where-Object { $_.Extent.StartOffset -lt $cursorPosition } |
        ForEach-Object { $_.Extent.Text })
    $program = if ($words.Count -gt 0) { $words[0] } else { 'zorv' }
    $arguments = @($words | Select-Object -Skip 1)
    & $program @arguments "--autocomplete=ac:1:powershell:$wordToComplete" 2>$null | ForEach-Object {
        $item = $_ | ConvertFrom-Json
        $tooltip = if ($item.Tooltip) { $item.Tooltip } else { $item.ListItemText }
        [System.Management.Automation.CompletionResult]::new(
            $item.CompletionText + ' ', $item.ListItemText, 'ParameterValue', $tooltip)
    }
}
Register-ArgumentCompleter -Native -CommandName zorv -ScriptBlock $__zorvCompleter
Set-PSReadlineKeyHandler -Chord Tab -Function MenuComplete)ZORV";

// The words before the cursor (quotes taken off, nothing expanded) and the
// token under it are passed as arguments; each answer line is
// "candidate<TAB>description", which fish offers as data and escapes when
// it inserts a candidate. Only fish reads the files this is loaded from.
constexpr std::string_view kFishBody = R"ZORV(function __zorv_complete
    set -l words (commandline -opc)
    set -l current (commandline -ct)
    set -l arguments $words[2..-1]
    test -n "$current"; and set -a arguments $current
    set -l program zorv
    if set -q words[1]
        set program (string replace -r '^~/' "$HOME/" -- $words[1])
    end
    PREFIX=$current command $program $arguments "--autocomplete=ac:1:fish:$current" 2>/dev/null </dev/null
end
complete -c zorv -f -a '(__zorv_complete)')ZORV";

// The body as a script that only the shell which sets versionVariable runs:
// a block in a start-up file that other shells read too (~/.profile is read
// by sh, bash and others) does nothing there, silently. Every POSIX shell
// parses the test and the single-quoted body; only the right one evaluates
// the body.
std::string onlyInShellWith(std::string_view versionVariable, std::string_view body) {
  std::string out = "if [ -n \"${" + std::string(versionVariable) + "-}\" ]; then\neval '";
  for (const char c : body) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'\nfi";
}

}  // namespace

std::string_view BashScript() {
  static const std::string script = onlyInShellWith("BASH_VERSION", kBashBody);
  return script;
}

std::string_view ZshScript() {
  static const std::string script = onlyInShellWith("ZSH_VERSION", kZshBody);
  return script;
}

std::string_view PowershellScript() { return kPowershellBody; }

std::string_view FishScript() { return kFishBody; }

}  // namespace zorv::enablement
