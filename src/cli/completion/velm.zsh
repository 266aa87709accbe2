#compdef velm
# zsh completion for velm: velm itself answers, from the words typed so far.
_velm() {
  local -a reply candidates
  reply=("${(@f)$(command velm __complete zsh -- "${(@)words[2,CURRENT]}" 2>/dev/null)}")
  if [[ ${reply[1]} == files ]]; then
    _files
    return
  fi
  candidates=("${(@)reply[2,-1]}")
  (( ${#candidates} )) && _describe -t velm-candidates velm candidates
}
# compinit autoloads this file as the body of _velm, whose first call must also complete;
# sourced, the file only registers the function.
if [[ "${funcstack[1]}" == _velm ]]; then
  _velm "$@"
else
  compdef _velm velm
fi
