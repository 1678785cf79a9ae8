import "./style.css"; document.getElementById("app");
