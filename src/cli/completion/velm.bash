# bash completion for velm: velm itself answers, from the words typed so far.
_velm_complete() {
  local -a reply
  mapfile -t reply < <(command velm __complete bash -- "${COMP_WORDS[@]:1:COMP_CWORD}" 2>/dev/null)
  if [[ ${reply[0]-} == files ]]; then
    # After "--input=" bash's current word is the "=" itself.
    local current=${COMP_WORDS[COMP_CWORD]}
    [[ $current == [=:] ]] && current=
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$current")
  else
    COMPREPLY=("${reply[@]:1}")
  fi
}
complete -F _velm_complete velm
