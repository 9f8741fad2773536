# One Tab in an interactive zsh on a pseudo-terminal, with the completion system loaded from
# FPATH and every match offered written to MATCHES, one a line.
#   zsh -f zsh_tab.zsh FPATH FOLDER MATCHES LINE
zmodload zsh/zpty || exit 1
fpath_dir=$1 folder=$2 matches=$3 line=$4
: >$matches
zpty tab zsh -f -i
# The setup, then a word that shows that the shell has read it.
zpty -w tab "cd ${(q)folder}; PS1=''; fpath=(${(q)fpath_dir} \$fpath)
autoload -Uz compinit && compinit -u -D
compadd() {
    if [[ \${@[1,(i)(-|--)]} == *-(O|A|D)\\ * ]]; then builtin compadd \"\$@\"; return; fi
    local -a hits
    builtin compadd -A hits \"\$@\"
    (( \$#hits )) && print -rl -- \$hits >>${(q)matches}
    builtin compadd \"\$@\"
}
print SET''UP"
zpty -r -m tab out '*SETUP*' || exit 1
# The Tab, then the line wiped and a word printed once the completion has run.
zpty -n -w tab "$line"$'\t'$'\C-u'"print TAB''DONE"$'\n'
zpty -r -m tab out '*TABDONE*' || exit 1
zpty -d tab
